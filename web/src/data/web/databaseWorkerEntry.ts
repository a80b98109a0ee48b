// The database worker's script: the engine and the browser store, answering the page. The engine
// starts loading at once, before the page asks for anything: a page that opens a database asks
// within moments, and the answer waits on the engine.

import { serveDatabases } from "./databaseServer";
import { sqliteEngine } from "./sqliteEngine";

sqliteEngine().catch(() => undefined);
serveDatabases(self as unknown as Parameters<typeof serveDatabases>[0]);
