// The first start, shown by the shell instead of the application until it is finished. It comes
// from a chunk of its own: every later start opens on Home and never needs it, and its script (with
// the course editor it opens) would otherwise be compiled at each of them before the first render.

import { chunkComponent } from "../ui/chunk";

export const Onboarding = chunkComponent<object>(() => import("../features/onboarding/Onboarding").then((m) => ({ default: m.Onboarding })));
