import { ComingSoon } from "../ComingSoon";

export default function Planner() {
  return <ComingSoon title="Study planner" />;
}
