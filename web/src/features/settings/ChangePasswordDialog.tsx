// The change-password dialog of Account & sync. Its checks run in order before anything is sent.

import type { SupabaseClient } from "@supabase/supabase-js";
import { useId, useState } from "react";
import { changePassword, messageOf } from "../../cloud";
import { Button, Input, Modal } from "../../ui";

export interface ChangePasswordDialogProps {
  open: boolean;
  email: string;
  client: SupabaseClient | null;
  onClose: () => void;
  onChanged: () => void;
}

export function ChangePasswordDialog({ open, email, client, onClose, onChanged }: ChangePasswordDialogProps) {
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [again, setAgain] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const id = useId();
  const clear = () => {
    setCurrent("");
    setNext("");
    setAgain("");
    setError(null);
  };
  const filled = current !== "" && next !== "" && again !== "";
  const submit = async () => {
    if (!filled || busy || !client) return;
    setBusy(true);
    setError(null);
    try {
      await changePassword(client, email, current, next, again);
      clear();
      onChanged();
    } catch (e) {
      setError(messageOf(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal
      open={open}
      size="narrow"
      title="Change password"
      description="Your other devices stay signed in."
      onClose={() => {
        clear();
        onClose();
      }}
      footer={
        <>
          <Button
            onClick={() => {
              clear();
              onClose();
            }}
          >
            Cancel
          </Button>
          <Button variant="primary" disabled={!filled} busy={busy} onClick={() => void submit()}>
            Save password
          </Button>
        </>
      }
    >
      <form
        className="stack"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <input type="email" name="email" autoComplete="username" value={email} readOnly hidden />
        <div className="field">
          <label htmlFor={`${id}-current`}>Current password</label>
          <Input id={`${id}-current`} type="password" autoComplete="current-password" value={current} onChange={(e) => setCurrent(e.target.value)} />
        </div>
        <div className="field">
          <label htmlFor={`${id}-new`}>New password</label>
          <Input id={`${id}-new`} type="password" autoComplete="new-password" value={next} onChange={(e) => setNext(e.target.value)} />
          <div className="field-hint">At least 10 characters</div>
        </div>
        <div className="field">
          <label htmlFor={`${id}-again`}>New password again</label>
          <Input id={`${id}-again`} type="password" autoComplete="new-password" value={again} onChange={(e) => setAgain(e.target.value)} />
        </div>
        <div role="alert" className={error ? "alert-line error" : "alert-line"}>
          {error}
        </div>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
