import { beforeEach, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, type ScriptedBridge } from "../../test/scripted-bridge";

let bridge: ScriptedBridge;
let commands: typeof import("./commands");

beforeEach(async () => {
  bridge = scriptedBridge();
  await freshPage(bridge);
  commands = await import("./commands");
  for (const name of ["start_session", "profile_import_cv", "main_window_privacy", "steer_answer", "show_settings"]) bridge.answer(name, () => null);
});

it.each([
  { call: () => commands.startSession("p1"), command: "start_session", args: { profileId: "p1", consentAccepted: false } },
  { call: () => commands.startSession("p1", true), command: "start_session", args: { profileId: "p1", consentAccepted: true } },
  { call: () => commands.profileImportCv(), command: "profile_import_cv", args: { sourcePath: null } },
  { call: () => commands.mainWindowPrivacy(), command: "main_window_privacy", args: { enabled: null } },
  { call: () => commands.steerAnswer("shorter"), command: "steer_answer", args: { direction: "shorter" } },
  { call: () => commands.showSettings(), command: "show_settings", args: {} },
])("$command sends $args", async ({ call, command, args }) => {
  await call();
  expect(bridge.calls).toHaveLength(1);
  expect(bridge.calls[0].command).toBe(command);
  expect(JSON.parse(JSON.stringify(bridge.calls[0].args))).toEqual(args);
});
