// The settings every screen reads, and the one way to change a section.
import { createContext, useContext } from "react";
import type { AppSettings, SettingsSection } from "../settings";
import { required } from "./required";

export interface SettingsValue {
  settings: AppSettings;
  updateSettings: <S extends SettingsSection>(section: S, value: AppSettings[S]) => Promise<void>;
}

export const SettingsContext = createContext<SettingsValue | null>(null);

export function useSettings(): SettingsValue {
  return required(useContext(SettingsContext), "useSettings");
}
