// Whether the quick-add dialog is open: any screen may open it, the shell shows it.
import { createContext, useContext } from "react";
import { required } from "./required";

export interface QuickAddValue {
  quickAddOpen: boolean;
  setQuickAddOpen: (open: boolean) => void;
}

export const QuickAddContext = createContext<QuickAddValue | null>(null);

export function useQuickAdd(): QuickAddValue {
  return required(useContext(QuickAddContext), "useQuickAdd");
}
