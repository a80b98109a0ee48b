import { ComingSoon } from "./ComingSoon";
import { useSettings } from "../context";

/** Home: part of the main bundle, as every start opens on it. */
export function Home() {
  const { settings } = useSettings();
  const name = settings.profile.name.trim();
  return <ComingSoon title="Home" subtitle={name ? `Hello, ${name}.` : undefined} />;
}
