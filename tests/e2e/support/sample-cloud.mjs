// The local sample cloud (korvane-sample-cloud) on the fixed loopback port the
// test build's front end was built against. It can be taken off the network
// and put back while keeping its memory, so the app's session survives.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { createInterface } from "node:readline";

export const sampleCloudProgram = process.env.KORVANE_SAMPLE_CLOUD;
export const cloudPort = Number(process.env.KORVANE_E2E_CLOUD_PORT);
if (!sampleCloudProgram) throw new Error("KORVANE_SAMPLE_CLOUD must name the korvane-sample-cloud program");
if (!Number.isInteger(cloudPort) || cloudPort <= 0) {
  throw new Error("KORVANE_E2E_CLOUD_PORT must be the port the test build's front end talks to");
}

// The address the page passes as "apiBaseUrl" (the build setting of the test build).
export const apiBaseUrl = `http://127.0.0.1:${cloudPort}/api/v1`;

// The seeded hotel's general manager, who may approve a new workstation.
export const manager = { email: "manager@harbourview.test", password: "harbour-manager-2024" };

// `large`: the hotel grown for the reply benchmarks (korvane-sample-cloud --large).
export async function startSampleCloud({ limitMs = 10_000, large = false } = {}) {
  const args = ["--port", String(cloudPort), ...(large ? ["--large"] : [])];
  const child = spawn(sampleCloudProgram, args, { stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => {
    stderr += chunk;
  });
  const exited = once(child, "exit");

  // Each state change ends with one "online" or "offline" line.
  const waiting = [];
  const lines = createInterface({ input: child.stdout });
  lines.on("line", (line) => {
    if (line === "online" || line === "offline") waiting.shift()?.(line);
  });
  const nextState = () =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error("the sample cloud did not answer")), limitMs);
      waiting.push((line) => {
        clearTimeout(timer);
        resolve(line);
      });
      exited.then(([code]) => reject(new Error(`the sample cloud ended (${code}): ${stderr.trim()}`)));
    });

  const first = await nextState();
  if (first !== "online") throw new Error(`the sample cloud did not start: ${stderr.trim()}`);

  return {
    baseUrl: apiBaseUrl,
    // Closes its listening socket: connections are refused until goOnline().
    async goOffline() {
      const state = nextState();
      child.kill("SIGUSR1");
      if ((await state) !== "offline") throw new Error("the sample cloud stayed online");
    },
    async goOnline() {
      const state = nextState();
      child.kill("SIGUSR2");
      if ((await state) !== "online") throw new Error("the sample cloud stayed offline");
    },
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill("SIGTERM");
      await exited;
    },
  };
}

// Signs in at the cloud directly (not through the app) and answers the
// Cookie header of a data request.
export async function cloudAccessCookie({ email, password }) {
  const reply = await fetch(`${apiBaseUrl}/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password }),
  });
  if (!reply.ok) throw new Error(`sign-in at the sample cloud failed: ${reply.status}`);
  const access = reply.headers.getSetCookie().find((cookie) => cookie.startsWith("vardeliqo_access="));
  return access.split(";")[0];
}

// Scripts a fault on one route of the running sample cloud through its
// control route (see tests/support/fake_cloud/control_routes.cpp), e.g.
// { method: "POST", path: "pos/BAR/orders", fault: "hang", times: -1 }.
export async function setCloudFault(fault) {
  const reply = await fetch(`http://127.0.0.1:${cloudPort}/__control/faults`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(fault),
  });
  if (!reply.ok) throw new Error(`the sample cloud refused the fault: ${await reply.text()}`);
}

// Clears every fault and lets held and hanging requests go.
export async function clearCloudFaults() {
  const reply = await fetch(`http://127.0.0.1:${cloudPort}/__control/faults`, { method: "DELETE" });
  if (!reply.ok) throw new Error(`the sample cloud kept its faults: ${reply.status}`);
}

// How many "late" answers of one route have done their work so far (the
// answer itself may still be withheld), e.g. ("POST", "auth/refresh").
export async function lateAnswersDone(method, path) {
  const query = `method=${encodeURIComponent(method)}&path=${encodeURIComponent(path)}`;
  const reply = await fetch(`http://127.0.0.1:${cloudPort}/__control/late?${query}`);
  if (!reply.ok) throw new Error(`the sample cloud did not count late answers: ${await reply.text()}`);
  return (await reply.json()).done;
}

// What reached the running sample cloud for one full path, from its request
// log (see tests/support/fake_cloud/control_routes.cpp).
export async function cloudRequests(path) {
  const reply = await fetch(`http://127.0.0.1:${cloudPort}/__control/requests?path=${encodeURIComponent(path)}`);
  return reply.json();
}

// Renames a point-of-sale table or menu item on the running sample cloud
// (kind "table" or "menuItem"; see tests/support/fake_cloud/control_routes.cpp).
export async function renamePosRecord(kind, id, name) {
  const reply = await fetch(`http://127.0.0.1:${cloudPort}/__control/pos/names`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ kind, id, name }),
  });
  if (!reply.ok) throw new Error(`the sample cloud refused the rename: ${await reply.text()}`);
}
