import { MotionGlobalConfig } from "motion";

// Under happy-dom a cancelled animation rejects, which fails the run; tests never need the motion itself.
MotionGlobalConfig.skipAnimations = true;

// React's act() warns unless the environment says it is a test.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
