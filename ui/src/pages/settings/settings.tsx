// The settings page.
import { mount } from "../../foundation/mount";
import { installPageTexts } from "../dictionary";
import { CloseGuard } from "./frame/CloseGuard";
import { SettingsFrame, startSettingsBoot } from "./frame/SettingsFrame";
import "./settings.css";

startSettingsBoot();
installPageTexts();
mount(
  <>
    <CloseGuard />
    <SettingsFrame />
  </>,
);
