import { createRoot, type Root } from "react-dom/client";
import { DesktopApp } from "./DesktopApp";

export function mountDesktopApp(container: HTMLElement | null): Root {
  if (container === null) {
    throw new Error("Desktop application root was not found.");
  }
  const root = createRoot(container);
  root.render(<DesktopApp />);
  return root;
}
