// The web edition's account forms: sign in (with its password-reset mode), sign up, and choosing a
// password after an invitation or a reset link.

import type { SupabaseClient } from "@supabase/supabase-js";
import { useId, useState, type FormEvent, type ReactNode } from "react";
import {
  isOnline,
  messageOf,
  MIN_PASSWORD_LENGTH,
  newPasswordProblem,
  OFFLINE_SIGN_IN,
  OFFLINE_SIGN_UP,
  signInErrorText,
  signUpErrorText,
} from "../../cloud";
import { Button, Input } from "../../ui";

interface Alert {
  tone: "error" | "success";
  text: string;
}

function AlertLine({ alert }: { alert: Alert | null }) {
  return (
    <div role="alert" className={alert ? `alert-line ${alert.tone}` : "alert-line"}>
      {alert?.text}
    </div>
  );
}

function TextField({ label, type, value, onChange, hint, autoComplete }: { label: string; type: string; value: string; onChange: (v: string) => void; hint?: ReactNode; autoComplete?: string }) {
  const id = useId();
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      <Input
        id={id}
        type={type}
        required
        value={value}
        autoComplete={autoComplete}
        autoCapitalize={type === "email" ? "off" : undefined}
        onChange={(e) => onChange(e.target.value)}
      />
      {hint ? <div className="field-hint">{hint}</div> : null}
    </div>
  );
}

function FormHead({ title, line }: { title: string; line: string }) {
  return (
    <div className="auth-head">
      <h1 className="auth-title">{title}</h1>
      <p className="muted">{line}</p>
    </div>
  );
}

const passwordHint = (password: string) =>
  password.length >= 1 && password.length < MIN_PASSWORD_LENGTH ? "At least 10 characters" : undefined;

function useBusy() {
  const [busy, setBusy] = useState(false);
  const [alert, setAlert] = useState<Alert | null>(null);
  const run = (work: () => Promise<void>, offlineText: string | null, translate: (m: string) => string = (m) => m) => async (e: FormEvent) => {
    e.preventDefault();
    if (busy) return;
    setBusy(true);
    setAlert(null);
    try {
      await work();
    } catch (error) {
      setAlert({ tone: "error", text: isOnline() || offlineText === null ? translate(messageOf(error)) : offlineText });
    } finally {
      setBusy(false);
    }
  };
  return { busy, alert, setAlert, run };
}

export function SignInForm({ client, onSignUp }: { client: SupabaseClient; onSignUp: () => void }) {
  const [reset, setReset] = useState(false);
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const { busy, alert, setAlert, run } = useBusy();

  if (reset) {
    const send = run(
      async () => {
        const { error } = await client.auth.resetPasswordForEmail(email.trim(), { redirectTo: `${location.origin}/login` });
        if (error) throw error;
        setAlert({ tone: "success", text: "If that email has an account, a reset link is on its way." });
      },
      OFFLINE_SIGN_IN,
      signInErrorText,
    );
    return (
      <form className="auth-form" onSubmit={send}>
        <FormHead title="Reset your password" line="We’ll email you a link" />
        <TextField label="Email" type="email" value={email} onChange={setEmail} autoComplete="email" />
        <AlertLine alert={alert} />
        <Button type="submit" variant="primary" busy={busy}>
          Send reset link
        </Button>
        <Button variant="ghost" onClick={() => (setReset(false), setAlert(null))}>
          Back to sign in
        </Button>
      </form>
    );
  }

  const submit = run(
    async () => {
      const { error } = await client.auth.signInWithPassword({ email: email.trim(), password });
      if (error) throw error;
    },
    OFFLINE_SIGN_IN,
    signInErrorText,
  );
  return (
    <form className="auth-form" onSubmit={submit}>
      <FormHead title="Welcome back" line="Sign in to Quillbee" />
      <TextField label="Email" type="email" value={email} onChange={setEmail} autoComplete="email" />
      <TextField label="Password" type="password" value={password} onChange={setPassword} autoComplete="current-password" />
      <AlertLine alert={alert} />
      <Button type="submit" variant="primary" busy={busy}>
        Sign in
      </Button>
      <Button variant="ghost" onClick={() => (setReset(true), setAlert(null))}>
        Forgot password?
      </Button>
      <p className="auth-switch muted">
        New to Quillbee?{" "}
        <Button variant="ghost" onClick={onSignUp}>
          Create an account
        </Button>
      </p>
    </form>
  );
}

export function SignUpForm({ client, onSignIn }: { client: SupabaseClient; onSignIn: () => void }) {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [sentTo, setSentTo] = useState<string | null>(null);
  const { busy, alert, setAlert, run } = useBusy();

  if (sentTo !== null) {
    return (
      <div className="auth-form">
        <FormHead title="Check your email" line={`We sent a link to ${sentTo}. Open it on this device to finish creating your account.`} />
        <Button variant="ghost" onClick={onSignIn}>
          Back to sign in
        </Button>
      </div>
    );
  }

  const submit = async (e: FormEvent) => {
    const problem = newPasswordProblem(password, confirm);
    if (problem) {
      e.preventDefault();
      setAlert({ tone: "error", text: problem });
      return;
    }
    await run(
      async () => {
        const trimmed = email.trim();
        const { data, error } = await client.auth.signUp({
          email: trimmed,
          password,
          options: { emailRedirectTo: `${location.origin}/app` },
        });
        if (error) throw error;
        if (!data.session) setSentTo(trimmed);
      },
      OFFLINE_SIGN_UP,
      signUpErrorText,
    )(e);
  };
  return (
    <form className="auth-form" onSubmit={(e) => void submit(e)}>
      <FormHead title="Create your account" line="Your data stays private to you, on every device." />
      <TextField label="Email" type="email" value={email} onChange={setEmail} autoComplete="email" />
      <TextField label="Password" type="password" value={password} onChange={setPassword} hint={passwordHint(password)} autoComplete="new-password" />
      <TextField label="Confirm password" type="password" value={confirm} onChange={setConfirm} autoComplete="new-password" />
      <AlertLine alert={alert} />
      <Button type="submit" variant="primary" busy={busy}>
        Create account
      </Button>
      <p className="auth-switch muted">
        Already have an account?{" "}
        <Button variant="ghost" onClick={onSignIn}>
          Sign in
        </Button>
      </p>
    </form>
  );
}

export function SetPasswordForm({ client, invite, done }: { client: SupabaseClient; invite: boolean; done: () => void }) {
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const { busy, alert, setAlert, run } = useBusy();
  const submit = async (e: FormEvent) => {
    const problem = newPasswordProblem(password, confirm);
    if (problem) {
      e.preventDefault();
      setAlert({ tone: "error", text: problem });
      return;
    }
    await run(
      async () => {
        const { error } = await client.auth.updateUser({ password });
        if (error) throw error;
        done();
      },
      null,
    )(e);
  };
  return (
    <form className="auth-form" onSubmit={(e) => void submit(e)}>
      {invite ? (
        <FormHead title="Welcome to Quillbee" line="Create a password for your account." />
      ) : (
        <FormHead title="Choose a new password" line="You’ll use it on all your devices." />
      )}
      <TextField label="New password" type="password" value={password} onChange={setPassword} hint={passwordHint(password)} autoComplete="new-password" />
      <TextField label="Confirm password" type="password" value={confirm} onChange={setConfirm} autoComplete="new-password" />
      <AlertLine alert={alert} />
      <Button type="submit" variant="primary" busy={busy}>
        Save password
      </Button>
    </form>
  );
}
