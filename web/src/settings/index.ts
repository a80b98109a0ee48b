export * from "./defaults";
export * from "./settings";
export * from "./drafts";
export * from "./useEditorDraft";
export * from "./preread";
