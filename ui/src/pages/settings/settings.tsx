// The settings page.
import { listenForHistoryEvents } from "../../features/data-wipe/forget-local-data";
import { mount } from "../../foundation/mount";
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
