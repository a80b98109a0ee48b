// The platform seam: the native bridge (one method per native command the interface uses, with its
// web-edition stand-in), the shell's facilities (dialogs, notifications, the window, events, file
// URLs, drag regions) and the edition. Everything outside this folder reaches the platform through
// this module only; the transports under ./shell load lazily behind it.

export * from "./bridge";
export * from "./texts";
export { notificationsRefusedText, NO_NOTIFICATION_SERVICE, BROWSER_REFUSED_NOTIFICATIONS } from "./notificationTexts";
export * from "./types";
export { isDesktopShell } from "./edition";
export {
  configureShellFacilities,
  configureFileUrl,
  configureDragRegionAttribute,
  dragRegion,
  resetShellFacilities,
} from "./shellFacilities";
export type { ShellDialogs, ShellNotifications, ShellWindow, ShellFacilityLoaders } from "./shellFacilities";
export { configureWebEdition, resetWebEdition, setFileOwner, webFiles } from "./webEdition";
export {
  createWebFiles,
  blobTypeFor,
  MAX_FILE_BYTES,
  CLOUD_PREFIX,
  UPLOAD_CACHE_CONTROL,
  webFileTexts,
  type WebFilesDeps,
  type WebFilesModule,
  type StorageClient,
  type StorageBucket,
  type KeyValueCache,
  type ImportedMaterial,
} from "./webFiles";
export type { WebFiles, Backend, GenerateRequest, GenerateResult, PickFileOptions } from "./webEdition";
export { invoke, type Invoke, type CommandArgs } from "./shell/commands";
export { installShellFacilities } from "./shell/install";
export type { SaveActivity } from "./shell/closeHook";
export {
  listenForInstallOffer,
  heldInstallOffer,
  onInstallOfferChange,
  promptInstall,
  runsAsInstalledApp,
  installDismissed,
  rememberInstallDismissed,
  resetInstallOfferForTests,
  INSTALL_DISMISSED_KEY,
  type InstallPromptEvent,
} from "./installOffer";
export { registerServiceWorker, showUpdateBar, UPDATE_BAR_TEXT, type WaitingWorker } from "./serviceWorker";
export { currentKeyContext, keyReachesPage, shownShortcut, withShortcut, BROWSER_KEPT_KEYS, type KeyContext } from "./keyReach";
