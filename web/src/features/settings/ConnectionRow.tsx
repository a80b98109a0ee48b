// One connected account's row: connect, disconnect, or why neither is possible right now.

import { CalendarDays, CheckCircle2, Music } from "lucide-react";
import { connect, disconnect, useConnections, type Provider } from "../../cloud";
import { hasBackend } from "../../cloud/client";
import { useCloud, useDesktopAuth, useEdition, useNavigation } from "../../context";
import { Button, useConfirm, useToast } from "../../ui";
import { Row, useSectionActions } from "./parts";
import { CONNECTION_NAMES, connectionView } from "./connectionView";

const ICONS = { google: CalendarDays, spotify: Music } as const;

export interface ConnectionRowProps {
  provider: Provider;
  /** What the row does once a connection is made (none in Connected accounts). */
  onConnected?: () => void;
}

export function ConnectionRow({ provider, onConnected }: ConnectionRowProps) {
  const query = useConnections();
  const cloud = useCloud();
  const { isDesktop } = useEdition();
  const desktopAuth = useDesktopAuth();
  const { navigate } = useNavigation();
  const confirm = useConfirm();
  const toast = useToast();
  const { busy, run } = useSectionActions(query.reload);
  const accountInBuild = isDesktop ? desktopAuth.available : hasBackend();
  const view = connectionView(provider, query.data, query.loading, cloud !== null, accountInBuild);
  const name = CONNECTION_NAMES[provider];
  const Icon = ICONS[provider];

  const label =
    view.kind === "connected" ? (
      <span className="connection-label">
        <CheckCircle2 size={15} className="text-green" aria-hidden /> {view.label}
      </span>
    ) : (
      <span className="connection-label">
        <Icon size={15} aria-hidden /> {view.label}
      </span>
    );

  let control = null;
  if (view.kind === "connected") {
    control = (
      <Button
        variant="quiet-danger"
        busy={busy === "disconnect"}
        onClick={async () => {
          const ok = await confirm({
            title: `Disconnect ${name}?`,
            message: "Quillbee will stop using this account on all your devices. You can reconnect any time.",
            confirmLabel: "Disconnect",
          });
          if (ok) await run("disconnect", () => disconnect(provider), `Disconnected ${name}`);
        }}
      >
        Disconnect
      </Button>
    );
  } else if (view.kind === "disconnected") {
    control = (
      <Button
        variant="primary"
        busy={busy === "connect"}
        onClick={() =>
          run("connect", async () => {
            if (isDesktop) toast.show(`Finish connecting ${name} in your browser, then come back here.`, { duration: 8000 });
            if (await connect(provider)) {
              toast.show(`${name} connected`);
              onConnected?.();
            }
          })
        }
      >
        Connect
      </Button>
    );
  } else if (view.kind === "unreachable") {
    control = <Button onClick={query.reload}>Try again</Button>;
  } else if (view.kind === "signed-out") {
    control = <Button onClick={() => navigate({ name: "settings", section: "account" })}>Sign in</Button>;
  }

  return (
    <Row label={label} hint={view.hint}>
      {control ?? undefined}
    </Row>
  );
}
