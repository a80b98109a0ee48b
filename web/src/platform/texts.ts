/** Why a desktop-only action does nothing in the browser. */
export const DESKTOP_ONLY = "This works in the installed Quillbee app.";
