// The Calendar sync section over the account: its Google connection, connecting (the row and the
// Reconnect buttons) and disconnecting go through the account's connections.
import { connect, disconnect, forgetToken, useConnections } from "../../cloud";
import { CalendarSyncSection } from "./CalendarSyncSection";
import { ConnectionRow } from "./ConnectionRow";

/**
 * Connects Google again. A token cached from before the new consent would still carry the old
 * permissions (a reconnect for exact colours would change nothing for up to an hour), so a
 * successful connect drops it.
 */
async function connectGoogle(): Promise<boolean> {
  const connected = await connect("google");
  if (connected) forgetToken("google");
  return connected;
}

export function CalendarSyncSettings() {
  const status = useConnections().data?.google;
  return (
    <CalendarSyncSection
      connection={{ connected: Boolean(status?.available && status.connected), label: status?.label ?? null }}
      connectionRow={(onConnected) => <ConnectionRow provider="google" onConnected={onConnected} />}
      connect={connectGoogle}
      disconnect={() => disconnect("google")}
    />
  );
}
