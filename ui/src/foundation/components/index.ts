import "./components.css";

export { ReminderBanner } from "./ReminderBanner";
export { StartupScreen } from "./StartupScreen";
export { StatusPill } from "./StatusPill";
export { Switch } from "./Switch";
export { usePanelPlacement } from "./panel-placement";
export { Modal } from "./Modal";
export { useEscapeLayer } from "./escape-layers";
