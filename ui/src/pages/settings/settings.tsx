// The settings page.
import { markBootStep } from "../../foundation/boot-marks";
import { mount } from "../../foundation/mount";
import { installPageTexts } from "../dictionary";
import { CloseGuard } from "./frame/CloseGuard";
import { SettingsFrame, startSettingsBoot } from "./frame/SettingsFrame";
import "./settings.css";

// Every imported module has run by now: the start-up benchmark's split between
// evaluating the bundle and React's first render.
markBootStep("modules-evaluated");
const booted = startSettingsBoot();
installPageTexts();
markBootStep("texts-installed");
// The boot's answers come within a few frames: the first render waits for them,
// so the first frame painted is the page itself; a slow boot gets the start-up
// screen after this wait.
const bootWaitMs = 300;
void Promise.race([booted, new Promise((resolve) => setTimeout(resolve, bootWaitMs))]).then(() =>
  mount(
    <>
      <CloseGuard />
      <SettingsFrame />
    </>,
  ),
);
