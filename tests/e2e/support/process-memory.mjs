// Reading the app's processes and their memory from /proc, for the soak and
// the idle-memory benchmark.
import { readFileSync, readdirSync, readlinkSync, realpathSync } from "node:fs";
import { executable } from "./desktop-app.mjs";

// The app's process: our executable running with this run's data folder.
export function findAppPid(dataHome) {
  const target = realpathSync(executable);
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== target) continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8").split("\0");
      if (environ.includes(`XDG_DATA_HOME=${dataHome}`)) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  throw new Error("the app's process was not found");
}

// The processes whose parent is `pid` (a window's web-engine processes).
export function childPids(pid) {
  const children = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === pid) children.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return children;
}

// PSS (shared pages divided among the processes that map them, so it moves
// when other programs load the same libraries) and the private pages alone,
// which move only with the process's own memory; both in KiB.
export function memoryKiB(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
  return { pss: field("Pss"), private: field("Private_Clean") + field("Private_Dirty") };
}
