import { expect, test } from "vitest";
import { reminderNotices, pushReminder } from "../components/reminder-notices";
import { uiPreferences } from "../../foundation/stores/ui-preferences";
import { forgetLocalData } from "./forget-local-data";
import { confirmationWord } from "../../pages/settings/privacy/privacy-form";

test("forgets the page's own stored entries, its notices and its view settings", () => {
  localStorage.setItem("mirtoai_ui_preferences", "{}");
  localStorage.setItem("mirtoai:draft", "x");
  localStorage.setItem("other_app", "kept");
  pushReminder({ planId: "p", title: "T", scheduledAt: 1, nativeSent: true });
  uiPreferences.setState({ activeSettingsTab: "history", textSize: 22 });
  forgetLocalData();
  expect(localStorage.getItem("mirtoai:draft")).toBeNull();
  expect(localStorage.getItem("other_app")).toBe("kept");
  expect(reminderNotices.getState().notices).toEqual([]);
  expect(uiPreferences.getState()).toMatchObject({ activeSettingsTab: "wizard", textSize: 16 });
});

test.each([["id-ID", "HAPUS"], ["en-US", "DELETE"]])("the %s confirmation word is %s", (locale, word) => expect(confirmationWord(locale as "id-ID" | "en-US")).toBe(word));
