import { ComingSoon } from "../ComingSoon";

export default function Focus() {
  return <ComingSoon title="Focus" />;
}
