import { ComingSoon } from "../ComingSoon";

export default function Calendar() {
  return <ComingSoon title="Calendar" />;
}
