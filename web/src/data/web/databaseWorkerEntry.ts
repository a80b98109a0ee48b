// The database worker's script: the engine and the browser store, answering the page.

import { serveDatabases } from "./databaseServer";

serveDatabases(self as unknown as Parameters<typeof serveDatabases>[0]);
