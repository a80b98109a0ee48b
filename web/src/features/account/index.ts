export { AuthGate, type AuthGateProps } from "./AuthGate";
export { ConnectHandler } from "./ConnectHandler";
export { SetPasswordForm, SignInForm, SignUpForm } from "./forms";
