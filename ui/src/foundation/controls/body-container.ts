/** The container of a class at the end of the body, created when needed and again if it was removed. */
export function bodyContainer(className: string): HTMLElement {
  const existing = document.body.querySelector<HTMLElement>(`:scope > .${className}`);
  if (existing) return existing;
  const container = document.createElement("div");
  container.className = className;
  document.body.appendChild(container);
  return container;
}
