export * from "./controls";
export * from "./layout";
export * from "./Modal";
export * from "./Confirm";
export * from "./Toasts";
export * from "./Menu";
export { cls } from "./cls";
export { dialogKeys, useFocusLayer } from "./focus";
export type { ToastOptions, ToastTone } from "./toastQueue";
