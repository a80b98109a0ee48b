// The helper worker's script: it stores the copies the database worker hands it (./storeCopies).

import type { ChannelEnd } from "./databaseChannel";
import { serveStoreCopies } from "./storeCopies";
import { webStore } from "./webStore";

serveStoreCopies(self as unknown as ChannelEnd, webStore);
