export * from "./bridge";
export * from "./texts";
export * from "./types";
export { configureShellFacilities, configureFileUrl, configureDragRegionAttribute, dragRegion } from "./shellFacilities";
export type { ShellDialogs, ShellNotifications, ShellWindow, ShellFacilityLoaders } from "./shellFacilities";
export { configureWebEdition } from "./webEdition";
export type { WebFiles, Backend, GenerateRequest, GenerateResult, PickFileOptions } from "./webEdition";
