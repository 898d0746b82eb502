import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { resetCloudState } from "../lib/cloud-state";

afterEach(() => {
  cleanup();
  resetCloudState();
  window.localStorage.clear();
  document.documentElement.className = "";
  document.documentElement.removeAttribute("style");
  delete window.__KORVANE_IPC__;
});
