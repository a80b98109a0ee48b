// The optional account: the backend client, the sync engine and what it syncs, the backend function.

export * from "./account";
export * from "./accountData";
export * from "./authTexts";
export * from "./backend";
export * from "./connections";
export * from "./client";
export * from "./desktopRevocations";
export * from "./desktopSession";
export * from "./device";
export * from "./gzip";
export * from "./linking";
export * from "./revocation";
export * from "./server";
export * from "./session";
export * from "./signedOutEdits";
export * from "./sync";
export * from "./vault";
export * from "./webCloud";
