import { ComingSoon } from "../ComingSoon";

export default function Settings(_props: { section?: string }) {
  return <ComingSoon title="Settings" />;
}
