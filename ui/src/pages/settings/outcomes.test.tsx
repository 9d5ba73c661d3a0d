import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

const prefs = {
  onboardingCompleted: true, onboardingStep: 4, consentAccepted: false, saveTranscripts: true, retentionDays: 30, micEnabled: false,
  transcriptionEngine: "openAi", answerProvider: "openAi", localWhisperModel: "base", loopbackDevice: null, micDevice: null,
};
const binding = { action: "screenSolve", combo: "Ctrl+Alt+S", defaultCombo: "Ctrl+Alt+S" };

const cancelled = () => Promise.reject({ code: "Cancelled", messageId: "error.cancelled" });
const failing = () => Promise.reject({ code: "Database", messageId: "error.database", details: "disk I/O error" });
const refusedError = () => Promise.reject({ code: "Validation", messageId: "error.validation", details: "Refused by the core." });

interface Control {
  name: string;
  command: string;
  screen: () => Promise<ReactElement>;
  press: () => void;
  success: string;
  /** The answer by which the core refuses; by default a validation error. */
  refused?: () => unknown;
  /** Whether a failure also says that nothing was kept, and how. */
  failureAdds?: string;
  /** Other answers of the core this screen needs. */
  core?: Record<string, () => unknown>;
}

const section = (module: () => Promise<Record<string, unknown>>, name: string) => async () => {
  const Section = (await module())[name] as () => ReactElement;
  return <Section />;
};
const click = (name: string | RegExp) => () => fireEvent.click(screen.getByRole("button", { name }));

const controls: Control[] = [
  {
    name: "Connect key", command: "secret_configure", success: "Connection verified.", failureAdds: "The key was not saved.",
    screen: section(() => import("./providers/ProvidersSection"), "ProvidersSection"), press: click("Connect key"),
  },
  {
    name: "Test connection", command: "secret_test", success: "Connection verified.",
    screen: section(() => import("./providers/ProvidersSection"), "ProvidersSection"), press: click("Test connection"),
  },
  {
    name: "Delete key", command: "secret_delete", success: "Key deleted.",
    screen: section(() => import("./providers/ProvidersSection"), "ProvidersSection"), press: click("Delete Free quota API key"),
  },
  {
    name: "Save shortcut", command: "hotkeys_set", success: "Shortcut saved.",
    refused: () => ({ success: false, bindings: [binding], conflicts: [{ action: "screenSolve", requestedCombo: "Ctrl+Alt+S", errorMessage: "Taken", suggestedAlternative: "Ctrl+Alt+K" }] }),
    screen: section(() => import("./hotkeys/HotkeysSection"), "HotkeysSection"), press: click("Save Solve screen"),
  },
  {
    name: "Save preferences", command: "preferences_save", success: "Privacy preferences saved.",
    screen: section(() => import("./privacy/PrivacySection"), "PrivacySection"), press: click("Save preferences"),
  },
  {
    name: "Delete device data", command: "data_wipe", success: "App data and connections deleted.",
    screen: section(() => import("./privacy/PrivacySection"), "PrivacySection"),
    press: () => {
      fireEvent.change(screen.getByLabelText("Type DELETE to continue"), { target: { value: "DELETE" } });
      click("Delete device data")();
    },
  },
  {
    name: "Run self-test", command: "stealth_self_test", success: "The pattern stayed hidden.",
    refused: () => ({ passed: false, details: "The pattern showed." }),
    screen: section(() => import("./diagnostics/DiagnosticsSection"), "DiagnosticsSection"), press: click("Run self-test"),
  },
  {
    name: "Connect API key (wizard)", command: "secret_configure", success: "API key stored", failureAdds: "The key was not saved.",
    core: { secret_status: () => [{ provider: "openAi", hasKey: false }, { provider: "groq", hasKey: false }] },
    screen: async () => {
      const { Wizard } = await import("./wizard/Wizard");
      return <Wizard onComplete={() => {}} />;
    },
    press: () => {
      fireEvent.click(screen.getByRole("button", { name: /YOUR API/ }));
      fireEvent.click(screen.getByRole("button", { name: "Connect API key" }));
    },
  },
];

async function open(control: Control, answer: () => unknown): Promise<ScriptedBridge> {
  const bridge = scriptedBridge("settings");
  const answers: Record<string, () => unknown> = {
    installation_locale: () => "en-US", preferences_get: () => prefs, set_ai_engines: () => prefs,
    secret_status: () => [{ provider: "openAi", hasKey: false }, { provider: "groq", hasKey: true }],
    hotkeys_get: () => ({ bindings: [binding], conflicts: [] }), assistant_get: () => ({}), usage_summary: () => null,
    ...control.core,
    [control.command]: answer,
  };
  for (const [command, reply] of Object.entries(answers)) bridge.answer(command, reply);
  await freshPage(bridge, { mirtoai_locale: "en-US" });
  (await import("../dictionary")).installPageTexts();
  render(await control.screen());
  await act(settle);
  return bridge;
}

describe("no cancel, refusal or failure shows a success text", () => {
  const outcomes = [
    { outcome: "cancelled", answer: () => cancelled },
    { outcome: "refused", answer: (c: Control) => c.refused ?? refusedError },
    { outcome: "failing", answer: () => failing },
  ];
  const cases = controls.flatMap((control) => outcomes.map((o) => ({ ...o, control, label: `${control.name}: ${o.outcome}` })));

  it.each(cases)("$label", async ({ control, outcome, answer }) => {
    const bridge = await open(control, answer(control));
    control.press();
    await act(async () => {
      await settle();
      await settle();
    });
    expect(bridge.calls.map((c) => c.command)).toContain(control.command);
    expect(document.body.textContent).not.toContain(control.success);
    expect(screen.queryAllByRole("status").map((s) => s.textContent)).toEqual([]);
    if (outcome !== "cancelled" && control.failureAdds) {
      expect(screen.getByRole("alert").textContent).toContain(control.failureAdds);
    }
  });

  it.each(controls)("$name tells its success when the core did it", async (control) => {
    const done = control.command === "stealth_self_test" ? { passed: true, details: control.success } : control.command === "hotkeys_set"
      ? { success: true, bindings: [binding], conflicts: [] } : null;
    await open(control, () => done);
    control.press();
    await act(async () => {
      await settle();
      await settle();
    });
    expect(document.body.textContent).toContain(control.success);
  });
});
