// The web edition's sign-in gate: the application shows only once the signed-in user's data is
// open; before that, the sign-in, sign-up or set-password form on the gate's own page.

import type { SupabaseClient, User } from "@supabase/supabase-js";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { ADDRESS_AT_START, takeSignedOutNotice, type CloudSession, type CloudUser } from "../../cloud";
import { CloudContext } from "../../context";
import { CompanionFigure } from "../../shared/companion/CompanionFigure";
import { Button } from "../../ui";
import { SetPasswordForm, SignInForm, SignUpForm } from "./forms";
import { formModeOf, linkTypeOf, readyTarget, signedOutTarget, type FormMode } from "./gatePaths";
import "./account.css";

type GateState =
  | { kind: "loading" }
  | { kind: "signed-out" }
  | { kind: "set-password"; invite: boolean }
  | { kind: "ready"; session: CloudSession }
  | { kind: "error"; message: string };

// The address as the page started: by the time this module loads, the client library may already
// have taken the link's tokens (and its type) out of it.
const LINK_TYPE = ADDRESS_AT_START ? linkTypeOf(ADDRESS_AT_START.hash, ADDRESS_AT_START.search) : null;

export interface AuthGateProps {
  client: SupabaseClient;
  /** Opens the user's data (startWebCloud with the web edition's storage). */
  open(user: CloudUser): Promise<CloudSession>;
  /** Shown beside the gate's page and the application (the install banner). */
  banner?: ReactNode;
  children?: ReactNode;
  linkType?: string | null;
}

function replaceAddress(target: string | null) {
  if (target !== null) history.replaceState(null, "", target);
}

export function AuthGate({ client, open, banner, children, linkType = LINK_TYPE }: AuthGateProps) {
  const [state, setState] = useState<GateState>({ kind: "loading" });
  const [mode, setMode] = useState<FormMode>(() => formModeOf(location.pathname));
  const remembered = useRef<string | null>(null);
  // The one open session of this page. Whatever ends it (the button, expiry, a sign-out in another
  // tab, another account signing in) disposes it before anything else opens, so a page never runs
  // two engines over one store.
  const current = useRef<CloudSession | null>(null);
  // Counts the changes of user: an opening that finishes after its user left is disposed at once.
  const generation = useRef(0);
  // What the last sign-out left to say (the server could not be told, say); shown on the form once.
  const [notice] = useState<string | null>(() => takeSignedOutNotice());
  // A recovery or invite link's session waits for the new password: the app must not open over the
  // form, whichever of the library's first answers (the stored session, the recovery event) comes last.
  const settingPassword = useRef(false);

  const forUser = useCallback(
    async (user: User | null | undefined, event?: string) => {
      const endCurrent = () => {
        generation.current += 1;
        const ending = current.current;
        current.current = null;
        void ending?.dispose().catch(() => {});
      };
      if (!user) {
        remembered.current = null;
        endCurrent();
        setState({ kind: "signed-out" });
        return;
      }
      if (event === "PASSWORD_RECOVERY" || linkType === "invite" || linkType === "recovery") {
        settingPassword.current = true;
        setState({ kind: "set-password", invite: linkType === "invite" });
        return;
      }
      if (settingPassword.current || user.id === remembered.current) return;
      remembered.current = user.id;
      endCurrent();
      const mine = generation.current;
      try {
        const session = await open({ id: user.id, email: user.email ?? "" });
        if (mine !== generation.current) {
          void session.dispose().catch(() => {});
          return;
        }
        current.current = session;
        if (settingPassword.current) return;
        setState({ kind: "ready", session });
      } catch (e) {
        if (mine !== generation.current) return;
        setState({ kind: "error", message: e instanceof Error ? e.message : String(e) });
      }
    },
    [open, linkType],
  );

  useEffect(() => {
    let live = true;
    void client.auth.getSession().then(({ data }) => {
      if (live) void forUser(data.session?.user ?? null);
    });
    const { data } = client.auth.onAuthStateChange((event, session) => {
      if (!live) return;
      // The library's callbacks must not await its own calls: defer the work.
      setTimeout(() => {
        if (event === "SIGNED_OUT") void forUser(null);
        else if (event === "PASSWORD_RECOVERY" || event === "SIGNED_IN") void forUser(session?.user ?? null, event);
      }, 0);
    });
    return () => {
      live = false;
      data.subscription.unsubscribe();
    };
  }, [client, forUser]);

  // Leaving the gate (the page's application unmounting) ends the session's work too.
  useEffect(
    () => () => {
      generation.current += 1;
      void current.current?.dispose().catch(() => {});
      current.current = null;
    },
    [],
  );

  // The address follows the state.
  useEffect(() => {
    if (state.kind === "ready") replaceAddress(readyTarget(location.pathname, location.search));
    else if (state.kind === "signed-out") replaceAddress(signedOutTarget(location.pathname, location.search));
  }, [state]);

  useEffect(() => {
    const onPop = () => setMode(formModeOf(location.pathname));
    window.addEventListener("popstate", onPop);
    return () => window.removeEventListener("popstate", onPop);
  }, []);

  const switchTo = (next: FormMode) => {
    history.pushState(null, "", (next === "sign-up" ? "/signup" : "/login") + location.search);
    setMode(next);
  };

  if (state.kind === "ready") {
    return (
      <CloudContext.Provider value={state.session}>
        {children}
        {banner}
      </CloudContext.Provider>
    );
  }

  let content: ReactNode;
  if (state.kind === "loading") content = <p className="muted">Opening Quillbee…</p>;
  else if (state.kind === "error") {
    content = (
      <div className="auth-form">
        <div className="auth-head">
          <h1 className="auth-title">Couldn’t open your data</h1>
          <p className="muted">{state.message}</p>
        </div>
        <Button variant="primary" onClick={() => location.reload()}>
          Try again
        </Button>
      </div>
    );
  } else if (state.kind === "set-password") {
    content = (
      <SetPasswordForm
        client={client}
        invite={state.invite}
        done={() => {
          history.replaceState(null, "", "/app");
          location.reload();
        }}
      />
    );
  } else if (mode === "sign-up") content = <SignUpForm client={client} onSignIn={() => switchTo("sign-in")} />;
  else content = <SignInForm client={client} onSignUp={() => switchTo("sign-up")} />;
  if (notice && state.kind === "signed-out") {
    content = (
      <>
        <p className="auth-notice" role="status">
          {notice}
        </p>
        {content}
      </>
    );
  }

  return (
    <div className="auth-page">
      <header className="auth-top">
        <a href="/" className="auth-home" aria-label="Quillbee home">
          <img src="/icons/icon-192.png" width={22} height={22} alt="" /> Quillbee
        </a>
        <a href="/get/" target="_blank" rel="noopener">
          Get the app
        </a>
      </header>
      {banner}
      <main className="auth-card">
        <CompanionFigure mood={state.kind === "loading" ? "rest" : "happy"} size={84} />
        {content}
      </main>
      <p className="auth-foot muted">Private by design: only you can see your data.</p>
    </div>
  );
}
