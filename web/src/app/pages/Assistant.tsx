import { ComingSoon } from "../ComingSoon";

export default function Assistant() {
  return <ComingSoon title="Study assistant" />;
}
