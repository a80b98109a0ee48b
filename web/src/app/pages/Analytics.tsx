import { ComingSoon } from "../ComingSoon";

export default function Analytics() {
  return <ComingSoon title="Insights" />;
}
