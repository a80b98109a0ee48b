import type { SupabaseClient } from "@supabase/supabase-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CloudSession, CloudUser } from "../../cloud";
import { SERVER_NOT_TOLD, SIGNED_OUT_NOTICE_KEY } from "../../cloud";
import { byText, cleanup, render, waitFor } from "../../test/render";
import { AuthGate } from "./AuthGate";

type AuthListener = (event: string, session: { user: { id: string; email: string } } | null) => void;

/** The client library's side the gate uses: the stored session and the authentication events. */
function fakeClient(stored: { id: string; email: string } | null = null) {
  let listener: AuthListener = () => {};
  const client = {
    auth: {
      getSession: async () => ({ data: { session: stored ? { user: stored } : null } }),
      onAuthStateChange: (l: AuthListener) => {
        listener = l;
        return { data: { subscription: { unsubscribe() {} } } };
      },
    },
  };
  return {
    client: client as unknown as SupabaseClient,
    emit: (event: string, user: { id: string; email: string } | null) => listener(event, user ? { user } : null),
  };
}

/** Sessions as `open` makes them, each recording whether it was disposed. */
function opener() {
  const opened: { user: CloudUser; disposed: number }[] = [];
  const open = vi.fn(async (user: CloudUser) => {
    const entry = { user, disposed: 0 };
    opened.push(entry);
    return {
      user,
      dispose: async () => void (entry.disposed += 1),
    } as unknown as CloudSession;
  });
  return { open, opened };
}

const A = { id: "a", email: "a@student.test" };
const B = { id: "b", email: "b@student.test" };

afterEach(async () => {
  await cleanup();
  sessionStorage.clear();
});

describe("AuthGate", () => {
  it("disposes the session when the library reports a sign-out, and opens one engine per sign-in", async () => {
    const { client, emit } = fakeClient(A);
    const { open, opened } = opener();
    const view = await render(
      <AuthGate client={client} open={open} linkType={null}>
        <p>the application</p>
      </AuthGate>,
    );
    await waitFor(() => byText(view.container, "the application") !== null, { what: "the application" });

    emit("SIGNED_OUT", null); // the session expired, or another tab signed out
    await waitFor(() => opened[0]!.disposed === 1, { what: "the first session disposed" });
    await waitFor(() => byText(view.container, "Welcome back") !== null, { what: "the sign-in form" });

    emit("SIGNED_IN", A);
    await waitFor(() => opened.length === 2 && byText(view.container, "the application") !== null, { what: "the second session" });
    emit("SIGNED_IN", B); // another account, without a sign-out between
    await waitFor(() => opened.length === 3, { what: "the third session" });
    expect(opened.map((o) => o.disposed)).toEqual([1, 1, 0]);
  });

  it("disposes a session whose opening finished after its user signed out", async () => {
    const { client, emit } = fakeClient(A);
    let finish: () => void = () => {};
    const disposed = vi.fn(async () => {});
    const open = vi.fn(
      (user: CloudUser) =>
        new Promise<CloudSession>((done) => {
          finish = () => done({ user, dispose: disposed } as unknown as CloudSession);
        }),
    );
    const view = await render(
      <AuthGate client={client} open={open} linkType={null}>
        <p>the application</p>
      </AuthGate>,
    );
    await waitFor(() => open.mock.calls.length === 1, { what: "the opening" });
    emit("SIGNED_OUT", null);
    await waitFor(() => byText(view.container, "Welcome back") !== null, { what: "the sign-in form" });
    finish();
    await waitFor(() => disposed.mock.calls.length === 1, { what: "the late session disposed" });
    expect(byText(view.container, "the application")).toBeNull();
  });

  it("shows what the last sign-out left to say above the sign-in form, once", async () => {
    sessionStorage.setItem(SIGNED_OUT_NOTICE_KEY, SERVER_NOT_TOLD);
    const { client } = fakeClient(null);
    const { open } = opener();
    const view = await render(<AuthGate client={client} open={open} linkType={null} />);
    await waitFor(() => byText(view.container, SERVER_NOT_TOLD) !== null, { what: "the notice" });
    expect(sessionStorage.getItem(SIGNED_OUT_NOTICE_KEY)).toBeNull();
  });

  it("opens a recovery link on the new password form even when the library took the link out of the address before the gate loaded", async () => {
    history.replaceState(null, "", "/login#access_token=t&refresh_token=r&type=recovery");
    vi.resetModules();
    // The page's first script, then the library taking the tokens out as it starts.
    await import("../../cloud/client");
    history.replaceState(null, "", "/login");
    const { AuthGate: Gate } = await import("./AuthGate");
    const { client } = fakeClient(A);
    const { open } = opener();
    try {
      const view = await render(
        <Gate client={client} open={open}>
          <p>the application</p>
        </Gate>,
      );
      await waitFor(() => byText(view.container, "Choose a new password") !== null, { what: "the new password form" });
      expect(open).not.toHaveBeenCalled();
      expect(byText(view.container, "the application")).toBeNull();
    } finally {
      history.replaceState(null, "", "/");
    }
  });
});
