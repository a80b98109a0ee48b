import { MotionGlobalConfig } from "motion";

// Under happy-dom a cancelled animation rejects, which fails the run; tests never need the motion itself.
MotionGlobalConfig.skipAnimations = true;
