import { ComingSoon } from "../ComingSoon";

export default function Materials() {
  return <ComingSoon title="Materials" />;
}
