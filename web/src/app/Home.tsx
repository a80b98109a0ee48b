import { ComingSoon } from "./ComingSoon";
import { useApp } from "../context/context";

/** Home: part of the main bundle, as every start opens on it. */
export function Home() {
  const { settings } = useApp();
  const name = settings.profile.name.trim();
  return <ComingSoon title="Home" subtitle={name ? `Hello, ${name}.` : undefined} />;
}
