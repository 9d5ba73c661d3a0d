// The settings page.
import { mount } from "../../foundation/mount";
import { installPageTexts } from "../dictionary";
import { CloseGuard } from "./frame/CloseGuard";
import { SettingsFrame } from "./frame/SettingsFrame";
import "./settings.css";

installPageTexts();
mount(
  <>
    <CloseGuard />
    <SettingsFrame />
  </>,
);
