import { MotionConfig } from "motion/react";
import type { ReactNode } from "react";
import { ConfirmProvider } from "../ui/Confirm";
import { ToastProvider } from "../ui/Toasts";
import { reducedMotionFor } from "./appearance";
import { AppProvider } from "../context/AppProvider";
import { useApp } from "../context/context";
import { Shell } from "./Shell";

function Motion({ children }: { children?: ReactNode }) {
  const { settings } = useApp();
  return <MotionConfig reducedMotion={reducedMotionFor(settings.appearance.motion)}>{children}</MotionConfig>;
}

export function App({ isDesktop }: { isDesktop: boolean }) {
  return (
    <ToastProvider>
      <ConfirmProvider>
        <AppProvider isDesktop={isDesktop}>
          <Motion>
            <Shell />
          </Motion>
        </AppProvider>
      </ConfirmProvider>
    </ToastProvider>
  );
}
