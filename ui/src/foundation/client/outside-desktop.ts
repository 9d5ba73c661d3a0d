export const outsideDesktopMessage = "Open Parlune Desktop to connect to local settings and devices.";
