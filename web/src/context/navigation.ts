// The route stack as screens see it: where they are, and how to move.
import { createContext, useContext } from "react";
import { required } from "./required";
import type { Route } from "./routes";

export interface Navigation {
  route: Route;
  navigate: (route: Route) => void;
  goBack: () => void;
  canGoBack: boolean;
}

export const NavigationContext = createContext<Navigation | null>(null);

export function useNavigation(): Navigation {
  return required(useContext(NavigationContext), "useNavigation");
}
