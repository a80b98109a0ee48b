// Settings › Account & sync: signing in (desktop), the first-link choice, the account with its sync
// row, cloud versions, the copies kept on this device and deleting the cloud data, then the
// connected accounts.

import type { SupabaseClient } from "@supabase/supabase-js";
import { Laptop, Loader2, Cloud as CloudIcon, Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import {
  loadBackendClient,
  CONFLICT_COPY_LABEL,
  CONFLICT_EVENT,
  downloadBytes,
  isOnline,
  localCopies,
  localCopyFileName,
  messageOf,
  OFFLINE_DESKTOP_SIGN_IN,
  readLocalCopy,
  requireSiteAddress,
  useConnections,
  type CloudSession,
  type LocalCopy,
  type VersionEntry,
} from "../../cloud";
import { useCloud, useDesktopAuth, useEdition, useSyncStatus, type PendingFirstLink } from "../../context";
import { webStore } from "../../data/web/webStore";
import { formatDateTime, timeAgo } from "../../lib/relativeTime";
import { native } from "../../platform";
import { Button, IconButton, Input, useConfirm, useToast } from "../../ui";
import { aiStatusFrom } from "../../engines/assistant";
import { AiConnectionRow } from "./AiSection";
import { ChangePasswordDialog } from "./ChangePasswordDialog";
import { ConnectionRow } from "./ConnectionRow";
import { CANCELLED, Group, Row, useSectionActions } from "./parts";
import { syncRowView } from "./syncRowView";

export function AccountSection() {
  const cloud = useCloud();
  const { isDesktop } = useEdition();
  const auth = useDesktopAuth();
  let account = null;
  if (cloud) account = <AccountPart cloud={cloud} />;
  else if (isDesktop && auth.pending) account = <FirstLinkChoice pending={auth.pending} />;
  else if (isDesktop) account = <DesktopSignIn />;
  return (
    <>
      {account}
      <ConnectedAccounts />
    </>
  );
}

function DesktopSignIn() {
  const auth = useDesktopAuth();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  if (!auth.available) {
    return (
      <Group title="Account & sync">
        <Row label="Sync isn’t set up in this build" hint="This copy of Quillbee was built without the cloud settings." />
      </Group>
    );
  }
  const submit = async () => {
    setBusy(true);
    setError(null);
    try {
      await auth.signIn(email, password);
    } catch (e) {
      setError(isOnline() ? messageOf(e) : OFFLINE_DESKTOP_SIGN_IN);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Group
      title="Account & sync"
      description="Sign in with your Quillbee account to keep this computer, the website, and your iPhone and iPad in sync. Optional — Quillbee works fully without it."
    >
      <form
        className="settings-signin"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <div className="settings-signin-fields">
          <label className="field">
            <span className="field-label">Email</span>
            <Input type="email" autoCapitalize="off" autoComplete="email" required value={email} onChange={(e) => setEmail(e.target.value)} />
          </label>
          <label className="field">
            <span className="field-label">Password</span>
            <Input type="password" autoComplete="current-password" required value={password} onChange={(e) => setPassword(e.target.value)} />
          </label>
        </div>
        <div role="alert" className={error ? "alert-line error" : "alert-line"}>
          {error}
        </div>
        <div className="settings-signin-actions">
          <Button type="submit" variant="primary" busy={busy}>
            Sign in
          </Button>
          <Button
            variant="ghost"
            onClick={() => {
              try {
                void native.openUrl(`${requireSiteAddress()}/login`);
              } catch (e) {
                setError(messageOf(e));
              }
            }}
          >
            Forgot password? Reset it on the website
          </Button>
        </div>
        <p className="muted small">Quillbee is invite-only while in testing. Your data stays private to your account.</p>
      </form>
    </Group>
  );
}

function FirstLinkChoice({ pending }: { pending: PendingFirstLink }) {
  const confirm = useConfirm();
  const toast = useToast();
  const { busy, run } = useSectionActions();
  const remote = pending.remote;
  const choose = (choice: "this-device" | "account", ask: Parameters<typeof confirm>[0]) =>
    run(choice, async () => {
      if (!(await confirm(ask))) return CANCELLED;
      await pending.choose(choice);
      toast.show("Linked. This computer now syncs with your account.");
    });
  const saved = remote.updated_at
    ? `Last saved ${timeAgo(remote.updated_at)}${remote.device ? ` from your ${remote.device}` : ""} · ${formatDateTime(remote.updated_at)}`
    : undefined;
  return (
    <Group
      title="Choose which data to keep"
      description="This computer and your account both already have Quillbee data. Pick one to use everywhere — the other is kept as a backup, so nothing is deleted."
    >
      <Row
        label={
          <>
            <Laptop size={15} aria-hidden /> This computer’s data
          </>
        }
        hint="Everything in this app right now."
      >
        <Button
          variant="primary"
          busy={busy === "this-device"}
          onClick={() =>
            choose("this-device", {
              title: "Use this computer’s data everywhere?",
              message:
                "Your account (website, iPhone, iPad) will switch to what’s on this computer. The account’s current data stays restorable under Cloud backups.",
              confirmLabel: "Use this computer’s data",
            })
          }
        >
          Use this
        </Button>
      </Row>
      <Row
        label={
          <>
            <CloudIcon size={15} aria-hidden /> Your account’s data
          </>
        }
        hint={saved}
      >
        <Button
          busy={busy === "account"}
          onClick={() =>
            choose("account", {
              title: "Use your account’s data on this computer?",
              message:
                "This computer will switch to what’s in your account. A backup of this computer’s current data is made first (Settings › Data & backups), so nothing is lost.",
              confirmLabel: "Use account’s data",
            })
          }
        >
          Use this
        </Button>
      </Row>
    </Group>
  );
}

function AccountPart({ cloud }: { cloud: CloudSession }) {
  const { isDesktop } = useEdition();
  const confirm = useConfirm();
  const toast = useToast();
  const status = useSyncStatus();
  const [passwordOpen, setPasswordOpen] = useState(false);
  // A signed-in session means the client library has loaded: this only takes its answer.
  const [client, setClient] = useState<SupabaseClient | null>(null);
  useEffect(() => {
    let live = true;
    loadBackendClient().then(
      (loaded) => live && setClient(loaded),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  const [versions, setVersions] = useState<VersionEntry[] | null>(null);
  const [copies, setCopies] = useState<LocalCopy[]>([]);

  const reload = useCallback(() => {
    void cloud.engine.versions().then(setVersions, () => setVersions([]));
    void localCopies(webStore, cloud.user.id).then(setCopies, () => setCopies([]));
  }, [cloud]);
  useEffect(() => {
    reload();
    window.addEventListener(CONFLICT_EVENT, reload);
    return () => window.removeEventListener(CONFLICT_EVENT, reload);
  }, [reload]);
  // A completed sync may have stored a version (the first one right after signing in), so the list
  // is read again whenever the engine reports a new sync time; a run that found nothing to do keeps
  // its time and reads nothing.
  const syncedAt = status?.lastSyncedAt ?? null;
  const listedFor = useRef<string | null>(null);
  useEffect(() => {
    if (syncedAt === null || syncedAt === listedFor.current) return;
    listedFor.current = syncedAt;
    reload();
  }, [syncedAt, reload]);
  const { busy, run } = useSectionActions(reload);

  const signOut = () =>
    run("sign-out", async () => {
      const ok = await confirm({
        title: "Sign out of Quillbee?",
        message: isDesktop
          ? "Syncing stops. Everything stays on this computer and in your account; sign in again any time to resume."
          : "Your data stays safe in your account. This device’s copy is removed, so sign in again to use it here.",
        confirmLabel: "Sign out",
      });
      if (!ok) return CANCELLED;
      let result;
      try {
        result = await cloud.signOut();
      } catch (e) {
        const anyway = await confirm({
          title: "Sign out without syncing?",
          message: messageOf(e),
          confirmLabel: "Sign out anyway",
          destructive: true,
        });
        if (!anyway) return CANCELLED;
        result = await cloud.signOut({ force: true });
      }
      if (result.notice) toast.show(result.notice);
    });

  const view = syncRowView(status);
  const toneClass = { busy: "", amber: "text-amber", red: "text-red", green: "text-green" }[view.tone];

  return (
    <>
      <Group title="Account" description="Your data is private to your account. Only you can see it, on any device where you sign in.">
        <Row label={cloud.user.email} hint="Signed in">
          <Button busy={busy === "sign-out"} onClick={() => void signOut()}>
            Sign out
          </Button>
        </Row>
        <Row label="Password" hint="Change it any time, for example after signing in with a temporary password.">
          <Button onClick={() => setPasswordOpen(true)}>Change password</Button>
        </Row>
        <Row
          label={
            <span className={`connection-label ${toneClass}`}>
              {view.tone === "busy" && <Loader2 size={14} className="spin" aria-hidden />}
              {view.label}
            </span>
          }
          hint={view.hint ?? undefined}
        >
          <Button busy={busy === "sync"} onClick={() => void run("sync", () => cloud.engine.syncNow())}>
            Sync now
          </Button>
        </Row>
      </Group>
      <ChangePasswordDialog
        open={passwordOpen}
        email={cloud.user.email}
        client={client}
        onClose={() => setPasswordOpen(false)}
        onChanged={() => {
          setPasswordOpen(false);
          toast.show("Password changed. Use it on all your devices.");
        }}
      />

      <Group
        title="Cloud backups"
        description="Every sync keeps a complete copy. The 10 most recent are kept, so you can go back if something goes wrong."
      >
        {versions === null ? (
          <Row label="Loading…" />
        ) : versions.length === 0 ? (
          <Row label="No cloud backups yet" hint="One is made as soon as you add something." />
        ) : (
          versions.map((v, i) => (
            <Row
              key={v.path}
              label={i === 0 ? "Current version" : `Version ${v.version}`}
              hint={v.createdAt ? `${formatDateTime(v.createdAt)} · ${timeAgo(v.createdAt)}` : undefined}
            >
              {i > 0 ? (
                <Button
                  busy={busy === v.path}
                  onClick={() =>
                    void run(
                      v.path,
                      async () => {
                        const ok = await confirm({
                          title: `Restore version ${v.version}?`,
                          message:
                            "Everything goes back to how it was then, on all your devices. Your current data is kept as a cloud backup, so you can undo this.",
                          confirmLabel: "Restore",
                        });
                        if (!ok) return CANCELLED;
                        await cloud.engine.restoreVersion(v.path);
                        toast.show("Restored. Your previous data is kept as a backup.");
                      },
                    )
                  }
                >
                  Restore
                </Button>
              ) : undefined}
            </Row>
          ))
        )}
      </Group>

      {copies.length > 0 && (
        <Group
          title="Saved on this device"
          description="When another device synced changes at the same moment as this one, this device’s version was saved here instead of being lost."
        >
          {copies.map((copy) => (
            <Row
              key={copy.key}
              label={copy.kind === "conflict" ? CONFLICT_COPY_LABEL : "Copy before a restore"}
              hint={formatDateTime(copy.at)}
            >
              <Button
                onClick={() =>
                  void run(`download ${copy.key}`, async () => {
                    downloadBytes(await readLocalCopy(webStore, copy.key), localCopyFileName(copy.at));
                  })
                }
              >
                Download
              </Button>
              <Button
                busy={busy === `use ${copy.key}`}
                onClick={() =>
                  void run(`use ${copy.key}`, async () => {
                    const ok = await confirm({
                      title: "Use this version?",
                      message: "It replaces what you have now on all your devices. Your current data stays restorable in Cloud backups.",
                      confirmLabel: "Use this version",
                    });
                    if (!ok) return CANCELLED;
                    const bytes = await readLocalCopy(webStore, copy.key);
                    // The engine swaps it in, so it goes up as the newest version and every screen reads it.
                    await cloud.engine.useLocalCopy(bytes);
                    if (!isDesktop) window.location.reload();
                  })
                }
              >
                Use
              </Button>
              <IconButton
                label="Delete this copy"
                className="quiet-danger"
                onClick={() =>
                  void run(`delete ${copy.key}`, async () => {
                    const ok = await confirm({
                      title: "Delete this copy?",
                      message: "It can’t be recovered afterwards.",
                      confirmLabel: "Delete",
                      destructive: true,
                    });
                    if (!ok) return CANCELLED;
                    await webStore.del(copy.key);
                  })
                }
              >
                <Trash2 size={15} aria-hidden />
              </IconButton>
            </Row>
          ))}
        </Group>
      )}

      <Group title="Delete">
        <Row
          label="Delete my cloud data"
          hint="Permanently removes everything stored in your account, including cloud backups and files, then signs you out. Download a backup first if you might want it."
        >
          <Button
            variant="quiet-danger"
            busy={busy === "delete"}
            onClick={() =>
              void run("delete", async () => {
                const first = await confirm({
                  title: "Delete all your Quillbee cloud data?",
                  message: "Courses, grades, notes, files and every cloud backup will be permanently deleted. This can’t be undone.",
                  confirmLabel: "Continue",
                  destructive: true,
                });
                if (!first) return CANCELLED;
                const second = await confirm({
                  title: "Are you absolutely sure?",
                  message: "Last chance: this deletes everything in your account for good.",
                  confirmLabel: "Delete everything",
                  destructive: true,
                });
                if (!second) return CANCELLED;
                await cloud.deleteCloudData();
              })
            }
          >
            Delete…
          </Button>
        </Row>
      </Group>
    </>
  );
}

function ConnectedAccounts() {
  const connections = useConnections();
  return (
    <Group
      title="Connected accounts"
      description="Sign in to these once and they work on every device where you use Quillbee. No codes or keys needed."
    >
      <ConnectionRow provider="google" />
      <ConnectionRow provider="spotify" />
      {/* The AI row: its own screen (usage and model) lives in Settings › AI study tools. */}
      <AiConnectionRow status={connections.data ? aiStatusFrom(connections.data) : null} />
    </Group>
  );
}
