import { vi } from "vitest";
import { MotionGlobalConfig } from "motion";

// Under happy-dom a cancelled animation rejects, which fails the run; tests never need the motion itself.
MotionGlobalConfig.skipAnimations = true;

// React's act() warns unless the environment says it is a test.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// A test's time-out guards against a hang, never measures speed: it sits well above the waits of
// ./render (which fail first, where they wait), so that a loaded machine never stops a test midway
// and leaves its body running into the next one.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 30_000 });
