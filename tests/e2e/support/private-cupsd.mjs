// A CUPS scheduler of the test's own (configuration, spool, logs and socket in
// a temporary folder; nothing of the machine's CUPS is touched), a raw queue
// whose device is a loopback socket, and the listener on that socket that
// keeps every job's bytes: the "printer" the end-to-end tests print to.
import { execFile, spawn } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { createConnection, createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

function canConnect(path) {
  return new Promise((resolve) => {
    const socket = createConnection(path);
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

// Accepts connections on 127.0.0.1 and keeps what each one sends, to its end.
export async function startByteListener() {
  const jobs = [];
  const waiters = [];
  const server = createServer((socket) => {
    const chunks = [];
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.on("end", () => {
      jobs.push(Buffer.concat(chunks));
      waiters.splice(0).forEach((wake) => wake());
      socket.end();
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  let taken = 0;
  return {
    deviceUri: `socket://127.0.0.1:${server.address().port}`,
    jobs,
    // The next job not taken yet, waiting up to `limitMs`.
    async nextJob(limitMs = 30_000) {
      const deadline = Date.now() + limitMs;
      while (jobs.length <= taken) {
        if (Date.now() > deadline) throw new Error("no print job reached the listener");
        await new Promise((resolve) => {
          waiters.push(resolve);
          setTimeout(resolve, 200);
        });
      }
      return jobs[taken++];
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export async function startPrivateCupsd() {
  const root = mkdtempSync(join(tmpdir(), "korvane-e2e-cups-"));
  // Backends that read the spool run as another user.
  chmodSync(root, 0o755);
  for (const dir of ["conf", "spool/tmp", "cache", "state", "log"]) mkdirSync(join(root, dir), { recursive: true });
  const socket = join(root, "cups.sock");
  writeFileSync(
    join(root, "conf/cupsd.conf"),
    [
      `Listen ${socket}`,
      "Browsing No",
      "BrowseLocalProtocols none",
      "DefaultAuthType None",
      "WebInterface No",
      "DefaultShared No",
      "<Location />\n  Order allow,deny\n  Allow all\n</Location>",
      "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>",
      "",
    ].join("\n"),
  );
  const at = (name) => join(root, name);
  writeFileSync(
    join(root, "conf/cups-files.conf"),
    [
      `ServerRoot ${at("conf")}`,
      `RequestRoot ${at("spool")}`,
      `CacheDir ${at("cache")}`,
      `StateDir ${at("state")}`,
      `TempDir ${at("spool/tmp")}`,
      `AccessLog ${at("log/access_log")}`,
      `ErrorLog ${at("log/error_log")}`,
      `PageLog ${at("log/page_log")}`,
      `Printcap ${at("printcap")}`,
      "",
    ].join("\n"),
  );
  const env = { ...process.env, CUPS_SERVER: socket };
  delete env.LPDEST;
  delete env.PRINTER;
  const cupsd = spawn("/usr/sbin/cupsd", ["-f", "-c", at("conf/cupsd.conf"), "-s", at("conf/cups-files.conf")], {
    env,
    stdio: "ignore",
  });
  const deadline = Date.now() + 20_000;
  while (!(existsSync(socket) && (await canConnect(socket)))) {
    if (Date.now() > deadline) throw new Error("the private cupsd did not start");
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const tool = (program, args) => run(program, args, { env });
  return {
    socket,
    // The environment the app must run with to print here.
    env: { CUPS_SERVER: socket },
    addRawQueue: (name, deviceUri) => tool("/usr/sbin/lpadmin", ["-p", name, "-E", "-v", deviceUri]),
    setDefault: (name) => tool("/usr/sbin/lpadmin", ["-d", name]),
    removeQueue: (name) => tool("/usr/sbin/lpadmin", ["-x", name]),
    errorLog: () => readFileSync(at("log/error_log"), "utf8"),
    // Ends the scheduler and removes its folder; a second call does nothing.
    async stop() {
      if (cupsd.exitCode === null && cupsd.signalCode === null) {
        const exited = new Promise((resolve) => cupsd.once("exit", resolve));
        cupsd.kill("SIGTERM");
        await exited;
      }
      rmSync(root, { recursive: true, force: true, maxRetries: 5 });
    },
  };
}

// A print server that accepts connections on `socketPath` and never answers,
// as a hung or dead print server on the network does. It keeps every
// connection open until closed.
export async function startHungPrintServer(socketPath) {
  mkdirSync(dirname(socketPath), { recursive: true });
  rmSync(socketPath, { force: true });
  const sockets = new Set();
  let accepted = 0;
  const server = createServer((socket) => {
    accepted += 1;
    sockets.add(socket);
    socket.on("data", () => {});
    socket.on("close", () => sockets.delete(socket));
    socket.on("error", () => {});
  });
  await new Promise((resolve) => server.listen(socketPath, resolve));
  return {
    accepted: () => accepted,
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => {
          rmSync(dirname(socketPath), { recursive: true, force: true });
          resolve();
        });
      }),
  };
}

// The bytes every receipt job starts and ends with, and a 48-column rule.
export const RECEIPT_PREAMBLE = Buffer.from([0x1b, 0x40, 0x1b, 0x61, 0x00, 0x1b, 0x4d, 0x00]);
export const RECEIPT_TRAILER = Buffer.from([0x0d, 0x0a, 0x0d, 0x0a, 0x1d, 0x56, 0x42, 0x00]);
export const RECEIPT_RULE = "-".repeat(48);

// A private scheduler whose default queue is a raw one to a byte listener,
// with this process's environment (which the app inherits) pointed at it
// alone. stop() closes both.
export async function startDefaultReceiptQueue(name) {
  const cups = await startPrivateCupsd();
  const printer = await startByteListener();
  await cups.addRawQueue(name, printer.deviceUri);
  await cups.setDefault(name);
  Object.assign(process.env, cups.env);
  delete process.env.LPDEST;
  delete process.env.PRINTER;
  return {
    cups,
    printer,
    async stop() {
      try {
        await printer.close();
      } finally {
        await cups.stop();
      }
    },
  };
}
