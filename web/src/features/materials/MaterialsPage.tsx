// The whole library: every course's files, links and notes.
import { Library } from "../../shared/materials/Library";

export default function MaterialsPage() {
  return <Library />;
}
