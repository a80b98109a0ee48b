// Settings with the account's AI allowance for its usage row.
import { readAiStatus } from "../../cloud";
import { SettingsPage, type SettingsPageProps } from "../../features/settings/SettingsPage";

export default function Settings(props: SettingsPageProps) {
  return <SettingsPage aiStatus={readAiStatus} {...props} />;
}
