import { createContext, useCallback, useContext, useRef, useState, type ReactNode } from "react";
import { Button } from "./controls";
import { Modal } from "./Modal";

export interface ConfirmOptions {
  title: ReactNode;
  message?: ReactNode;
  confirmLabel: string;
  destructive?: boolean;
}

export type Confirm = (options: ConfirmOptions) => Promise<boolean>;

const ConfirmContext = createContext<Confirm | null>(null);

export function useConfirm(): Confirm {
  const confirm = useContext(ConfirmContext);
  if (!confirm) throw new Error("useConfirm outside provider");
  return confirm;
}

export function ConfirmProvider({ children }: { children?: ReactNode }) {
  const [request, setRequest] = useState<ConfirmOptions | null>(null);
  const resolver = useRef<((answer: boolean) => void) | null>(null);

  const answer = useCallback((value: boolean) => {
    resolver.current?.(value);
    resolver.current = null;
    setRequest(null);
  }, []);

  const confirm = useCallback<Confirm>((options) => {
    // A new question answers an open one with "no".
    resolver.current?.(false);
    return new Promise<boolean>((resolve) => {
      resolver.current = resolve;
      setRequest(options);
    });
  }, []);

  return (
    <ConfirmContext.Provider value={confirm}>
      {children}
      <Modal
        open={request !== null}
        onClose={() => answer(false)}
        size="narrow"
        title={request?.title}
        description={request?.message}
        footer={
          request && (
            <>
              <Button onClick={() => answer(false)}>Cancel</Button>
              <Button variant={request.destructive ? "danger" : "primary"} onClick={() => answer(true)}>
                {request.confirmLabel}
              </Button>
            </>
          )
        }
      />
    </ConfirmContext.Provider>
  );
}
