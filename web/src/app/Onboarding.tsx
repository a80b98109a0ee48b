// The first start, shown by the shell instead of the application until it is finished.
export { Onboarding } from "../features/onboarding/Onboarding";
