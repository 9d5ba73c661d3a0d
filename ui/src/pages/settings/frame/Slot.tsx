// Renders another feature's component where the settings table has one.
import type { ComponentProps, ComponentType } from "react";
import { settingsSlots, type SettingsSlots } from "../screens";

type SlotProps<K extends keyof SettingsSlots> = { name: K } & ComponentProps<NonNullable<SettingsSlots[K]>>;

export function Slot<K extends keyof SettingsSlots>({ name, ...props }: SlotProps<K>) {
  const Component = settingsSlots[name] as ComponentType<object> | undefined;
  return Component ? <Component {...props} /> : null;
}

export const hasSlot = (name: keyof SettingsSlots) => settingsSlots[name] !== undefined;
