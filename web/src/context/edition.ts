// The edition the application was booted as.
import { createContext, useContext } from "react";
import { required } from "./required";

export const EditionContext = createContext<{ isDesktop: boolean } | null>(null);

export function useEdition(): { isDesktop: boolean } {
  return required(useContext(EditionContext), "useEdition");
}
