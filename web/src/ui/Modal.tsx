import { X } from "lucide-react";
import { AnimatePresence, motion, useIsPresent } from "motion/react";
import { useEffect, useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { cls } from "./cls";
import { IconButton } from "./controls";
import { dialogKeys, initialFocusTarget, useFocusLayer } from "./focus";

export interface ModalProps {
  open: boolean;
  onClose: () => void;
  title?: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  size?: "md" | "narrow" | "wide";
  dismissable?: boolean;
}

export const MODAL_FOCUS_DELAY_MS = 30;

export function Modal(props: ModalProps) {
  return createPortal(<AnimatePresence>{props.open && <ModalDialog key="dialog" {...props} />}</AnimatePresence>, document.body);
}

function ModalDialog({ onClose, title, description, children, footer, size = "md", dismissable = true }: ModalProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const descriptionId = useId();
  // A closing dialog stays on screen for its exit animation; the focus goes back at once.
  const present = useIsPresent();
  useFocusLayer(dialog, { active: present, modal: true, onKey: dialogKeys(dismissable ? onClose : null) });

  useEffect(() => {
    const timer = setTimeout(() => {
      if (dialog.current) initialFocusTarget(dialog.current)?.focus();
    }, MODAL_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  return (
    <motion.div
      className="overlay"
      initial={{ opacity: 0 }}
      animate={{ opacity: 1 }}
      exit={{ opacity: 0 }}
      transition={{ duration: 0.16 }}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && dismissable) onClose();
      }}
    >
      <motion.div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        aria-describedby={description ? descriptionId : undefined}
        className={cls("dialog", size !== "md" && size)}
        initial={{ opacity: 0, scale: 0.96, y: 8 }}
        animate={{ opacity: 1, scale: 1, y: 0 }}
        exit={{ opacity: 0, scale: 0.96, y: 8 }}
        transition={{ type: "spring", stiffness: 520, damping: 38, mass: 0.8 }}
      >
        {(title || description || dismissable) && (
          <div className="dialog-head">
            <div className="grow">
              {title && <h2 id={titleId}>{title}</h2>}
              {description && <p id={descriptionId}>{description}</p>}
            </div>
            {dismissable && (
              <IconButton label="Close" onClick={onClose}>
                <X size={16} />
              </IconButton>
            )}
          </div>
        )}
        {children !== undefined && children !== null && <div className="dialog-body">{children}</div>}
        {footer && <div className="dialog-foot">{footer}</div>}
      </motion.div>
    </motion.div>
  );
}
