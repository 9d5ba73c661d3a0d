// The settings page.
import { mount } from "../../foundation/mount";
import { listenForHistoryEvents } from "../../features/data-wipe/forget-local-data";
import { installPageTexts } from "../dictionary";
import { CloseGuard } from "./frame/CloseGuard";
import { SettingsFrame } from "./frame/SettingsFrame";
import "./settings.css";

installPageTexts();
listenForHistoryEvents();
mount(
  <>
    <CloseGuard />
    <SettingsFrame />
  </>,
);
