// The settings page.
import { mount } from "../../foundation/mount";
import { installPageTexts } from "../dictionary";
import { CloseGuard } from "./frame/CloseGuard";
import { SettingsFrame, startSettingsBoot } from "./frame/SettingsFrame";
import "./settings.css";

// Every imported module has run by now: the start-up benchmark's split between
// evaluating the bundle and React's first render.
performance.mark("parlune:modules-evaluated");
startSettingsBoot();
installPageTexts();
mount(
  <>
    <CloseGuard />
    <SettingsFrame />
  </>,
);
