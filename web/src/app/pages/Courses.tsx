import { ComingSoon } from "../ComingSoon";

export default function Courses() {
  return <ComingSoon title="Courses" />;
}
