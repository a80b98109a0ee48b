// The web edition's storage: the browser store, the in-page database and what belongs to a user.
export { createMemoryStore, createWebStore, webStore, NO_STORAGE, WRITE_CANCELLED, type KeyValueStore } from "./webStore";
export { openWebDatabase, webDatabaseOver, SAVE_DELAY_MS, type WebDatabase, type OwnedWebDatabase } from "./webDatabase";
export { runWebMigrations, NEWER_DATA, migrationFailed } from "./webMigrations";
export { inspectDatabaseBytes, FILE_DAMAGED, NOT_A_BACKUP, NEWER_BACKUP, type Inspection } from "./inspectDatabaseBytes";
export { clearLocalUserData, requestPersistentStorage, isUserKey } from "./localUserData";
export { sqliteEngine } from "./sqliteEngine";
export { STATEMENT_NOT_ALLOWED } from "./statementGuard";
export { setWebVault, webVault, fileStamp, backupFileName, exportFileName, exportTablesJson } from "./webExport";
