export * from "./defaults";
export * from "./settings";
export * from "./drafts";
export * from "./useEditorDraft";
