import { ComingSoon } from "../ComingSoon";

export default function Assignments() {
  return <ComingSoon title="Assignments" />;
}
