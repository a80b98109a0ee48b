import { ComingSoon } from "../ComingSoon";

export default function Grades(_props: { courseId?: number }) {
  return <ComingSoon title="Grades" />;
}
