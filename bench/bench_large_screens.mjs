// The busiest screens at a large hotel, timed in the real window from the
// click (or keystroke) to the first frame that shows the result, each against
// a floor measured in the same run: the same command called through the same
// channel, its reply parsed by the channel, and the same rows the screen shows
// in view written into the page as a plain table.
//
// The sample cloud runs with its hotel grown (--large: 2,500 reservations and
// stays, 300 menu items per outlet); the manager signs in and the screens are
// opened as a clerk would, several runs over. Each line gives the median over
// the runs; the spread and the longest gap between two frames while the
// screen worked (the page's longest task, as WebKit has no long-task entries)
// go to the error stream, and a gap over 100 ms fails the bench. Last, the
// same build opens the front desk of the small sample hotel, and the large
// hotel's opening is compared with it: the desk's own work should grow far
// less than the hotel does.
//
//   KORVANE_EXECUTABLE=... KORVANE_SAMPLE_CLOUD=... KORVANE_E2E_CLOUD_PORT=48181 \
//     scripts/with-test-session node bench/bench_large_screens.mjs
import { startDesktopApp } from "../tests/e2e/support/desktop-app.mjs";
import { apiBaseUrl, manager, startSampleCloud } from "../tests/e2e/support/sample-cloud.mjs";
import { signIn, waitForWorkspace } from "../tests/e2e/support/workspace-ui.mjs";
import { appWindowReady, benchLine, median } from "./bench-support.mjs";

const RUNS = Number(process.env.KORVANE_BENCH_RUNS ?? 5);
const LONGEST_TASK_GOAL_MS = 100;
const LARGE_OVER_SMALL_GOAL = 3;

// Page-side helpers, defined once: a frame-gap monitor, a wait for a
// condition checked at each frame, and the floor's table writer.
const PAGE_HELPERS = `
  if (window.__bench === undefined) {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const helpers = {
      frame,
      // Watches the gaps between frames until stopped; answers the longest.
      watchFrames() {
        let last = performance.now();
        let longest = 0;
        let running = true;
        const tick = (now) => {
          longest = Math.max(longest, now - last);
          last = now;
          if (running) requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        return () => {
          running = false;
          return Math.max(longest, performance.now() - last);
        };
      },
      // Resolves with the time of the first frame at which check() holds.
      async until(check, limitMs = 60000) {
        const start = performance.now();
        for (;;) {
          const now = await frame();
          if (check()) return performance.now();
          if (now - start > limitMs) throw new Error("the screen never showed the result");
        }
      },
      // Times action() until check() holds at a frame, watching the frame gaps.
      async time(action, check) {
        await frame();
        const stop = helpers.watchFrames();
        const start = performance.now();
        await action();
        const end = await helpers.until(check);
        await frame();
        return { ms: end - start, longestGap: stop() };
      },
      // The rows of the screen's list that are in view.
      rowsInView(selector) {
        return [...document.querySelectorAll(selector)].filter((row) => {
          const box = row.getBoundingClientRect();
          return box.bottom > 0 && box.top < window.innerHeight;
        }).length;
      },
      // Writes rows (arrays of cell texts) as a plain table over the page.
      writeTable(rows) {
        let host = document.getElementById("bench-floor");
        if (host === null) {
          host = document.createElement("div");
          host.id = "bench-floor";
          host.style.cssText = "position:fixed;inset:0;overflow:auto;background:#fff;z-index:9999";
          document.body.append(host);
        }
        const table = document.createElement("table");
        const body = table.createTBody();
        for (const cells of rows) {
          const row = body.insertRow();
          for (const text of cells) row.insertCell().textContent = text;
        }
        host.replaceChildren(table);
      },
      clearTable() {
        document.getElementById("bench-floor")?.remove();
      },
      click(xpath) {
        const found = document.evaluate(xpath, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
        if (found === null) throw new Error("nothing to click at " + xpath);
        found.click();
      },
      exists(xpath) {
        return document.evaluate(xpath, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue !== null;
      },
      // Types into a field the way a key press does: the value, then the input event.
      type(field, text) {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, text);
        field.dispatchEvent(new Event("input", { bubbles: true }));
      },
      held: {},
    };
    window.__bench = helpers;
  }`;

const NAV = (label) => `//nav[@aria-label='Desktop operations']//button[normalize-space(.)='${label}']`;
const TAB = (label) => `//div[@aria-label='Front desk queues']/button[.//span[normalize-space(.)='${label}']]`;
const LIST_ROWS = (label) => `[role="list"][aria-label="${label}"] [role="listitem"]`;
const OVERVIEW_READY = `//section[@aria-label='Today at a glance']`;
const FOLIO_READY = `//section[@role='dialog'][@aria-label='Guest folio']//div[@aria-label='Folio sections']`;

// Runs `body` (an async function body over `h` = the helpers and `args`) in
// the page and answers its result.
async function inPage(session, body, ...args) {
  const result = await session.executeAsyncScript(
    `${PAGE_HELPERS}
     const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     const h = window.__bench;
     (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`,
    ...args,
  );
  if (result.error) throw new Error(result.error);
  return result.value;
}

// What the floor's table shows per row, from the reply itself.
const FLOOR_ROW_TEXTS = `
  const guest = (p) => p.firstName + " " + p.lastName;
  const reservationCells = (r) => [guest(r.primaryGuest), r.confirmationCode + " · " + r.rooms.map((e) => "Room " + e.room.number).join(", ") + " · " + r.arrivalDate + " → " + r.departureDate, r.status];
  const stayCells = (s) => [guest(s.primaryGuest), s.stayNumber + " · Room " + s.room.number + " · Departs " + s.scheduledDeparture, s.status];
  const reservationKey = (r) => [r.confirmationCode, guest(r.primaryGuest), r.primaryGuest.phone ?? "", r.primaryGuest.email ?? "", ...r.rooms.map((e) => e.room.number)].join(" ").toLowerCase();
`;

// One comparison's figures over the runs.
const results = new Map();
function record(name, ours, floor, goal) {
  const entry = results.get(name) ?? { ours: [], floor: [], gaps: [], floorGaps: [], goal };
  entry.ours.push(ours.ms);
  entry.gaps.push(ours.longestGap);
  entry.floor.push(floor.ms);
  entry.floorGaps.push(floor.longestGap);
  results.set(name, entry);
}

// Opens the overview and waits until its figures are on screen.
async function settleOnOverview(session) {
  await inPage(session, `h.clearTable(); h.click(args[0]); await h.until(() => h.exists(args[1]));`, NAV("Overview"), OVERVIEW_READY);
}

// From the overview to the front desk's first arrivals row.
function openFrontDesk(session) {
  return inPage(
    session,
    `return h.time(() => h.click(args[0]), () => document.querySelector(args[1]) !== null);`,
    NAV("Front desk"),
    LIST_ROWS("Arrivals"),
  );
}

async function oneRun(session) {
  await settleOnOverview(session);

  const openDesk = await openFrontDesk(session);
  const deskFloor = await inPage(
    session,
    `${FLOOR_ROW_TEXTS}
     const shown = h.rowsInView(args[2]);
     return h.time(async () => {
       const reply = await window.__KORVANE_IPC__.invoke("load_operational_snapshot", { apiBaseUrl: args[0], area: "FRONT_DESK" });
       h.held.frontDesk = reply.data;
       const arrivals = reply.data.reservations.filter((r) => r.status === "CONFIRMED" || r.status === "PENDING");
       h.writeTable(arrivals.slice(0, shown).map(reservationCells));
     }, () => document.getElementById("bench-floor") !== null);`,
    apiBaseUrl,
    null,
    LIST_ROWS("Arrivals"),
  );
  await inPage(session, `h.clearTable();`);
  record("screen_open_front_desk", openDesk, deskFloor, 1.5);

  // Tab switches: no command, only the rows of the other list.
  for (const [tab, label, name, cells, list] of [
    ["reservations", "Reservations", "screen_tab_reservations", "reservationCells", "h.held.frontDesk.reservations"],
    ["in house", "In-house guests", "screen_tab_in_house", "stayCells", "h.held.frontDesk.stays.filter((s) => s.status === 'IN_HOUSE')"],
  ]) {
    const ours = await inPage(
      session,
      `return h.time(() => h.click(args[0]), () => document.querySelector(args[1]) !== null);`,
      TAB(tab),
      LIST_ROWS(label),
    );
    const floor = await inPage(
      session,
      `${FLOOR_ROW_TEXTS}
       const shown = h.rowsInView(args[0]);
       return h.time(() => h.writeTable(${list}.slice(0, shown).map(${cells})), () => document.getElementById("bench-floor") !== null);`,
      LIST_ROWS(label),
    );
    await inPage(session, `h.clearTable();`);
    record(name, ours, floor, 1.5);

    if (tab !== "reservations") continue;
    // One keystroke in the search field on the longest list, and clearing it.
    for (const [text, lineName] of [
      ["7", "screen_search_keystroke"],
      ["", "screen_search_clear"],
    ]) {
      const typed = await inPage(
        session,
        `${FLOOR_ROW_TEXTS}
         const [text, rows] = args;
         const field = document.querySelector('input[aria-label="Search front desk"]');
         const needle = text.toLowerCase();
         const first = h.held.frontDesk.reservations.find((r) => reservationKey(r).includes(needle));
         const expected = guest(first.primaryGuest) + " " + first.confirmationCode;
         return h.time(() => h.type(field, text), () => document.querySelector(rows)?.getAttribute("aria-label") === expected);`,
        text,
        LIST_ROWS("Reservations"),
      );
      const floor = await inPage(
        session,
        `${FLOOR_ROW_TEXTS}
         const [text, rows] = args;
         const shown = h.rowsInView(rows);
         const needle = text.toLowerCase();
         return h.time(() => {
           const kept = h.held.frontDesk.reservations.filter((r) => reservationKey(r).includes(needle));
           h.writeTable(kept.slice(0, shown).map(reservationCells));
         }, () => document.getElementById("bench-floor") !== null);`,
        text,
        LIST_ROWS("Reservations"),
      );
      await inPage(session, `h.clearTable();`);
      record(lineName, typed, floor, 2.0);
    }
  }

  // The first in-house guest's folio.
  const folio = await inPage(
    session,
    `return h.time(() => h.click(args[0]), () => h.exists(args[1]));`,
    `(//div[@role='list'][@aria-label='In-house guests']//button[normalize-space(.)='Folio'])[1]`,
    FOLIO_READY,
  );
  await inPage(session, `h.click(args[0]);`, `//section[@role='dialog']//button[@aria-label='Close']`);
  const folioFloor = await inPage(
    session,
    `const stay = h.held.frontDesk.stays.find((s) => s.status === "IN_HOUSE");
     return h.time(async () => {
       const detail = await window.__KORVANE_IPC__.invoke("load_front_desk_detail", { apiBaseUrl: args[0], stayId: stay.id });
       const folios = detail.summary.stay.folios ?? [];
       const rows = folios.flatMap((f) => [
         ...(f.charges ?? []).map((c) => [c.description, c.postedAt, String(c.totalAmount)]),
         ...(f.payments ?? []).map((p) => [p.paymentMethod.name, p.receivedAt, String(p.amount)]),
       ]);
       h.writeTable([["Charges", String(detail.summary.charges)], ["Payments", String(detail.summary.payments)], ["Balance", String(detail.summary.balance)], ...rows]);
     }, () => document.getElementById("bench-floor") !== null);`,
    apiBaseUrl,
  );
  await inPage(session, `h.clearTable();`);
  record("screen_open_folio", folio, folioFloor, 1.5);

  // The overview, from the front desk.
  const overview = await inPage(
    session,
    `return h.time(() => h.click(args[0]), () => h.exists(args[1]));`,
    NAV("Overview"),
    OVERVIEW_READY,
  );
  const overviewFloor = await inPage(
    session,
    `const ipc = window.__KORVANE_IPC__;
     const api = args[0];
     return h.time(async () => {
       const [desk, inventory, attendance, restaurant, bar, outbox] = await Promise.all([
         ipc.invoke("load_operational_snapshot", { apiBaseUrl: api, area: "FRONT_DESK" }),
         ipc.invoke("load_operational_snapshot", { apiBaseUrl: api, area: "INVENTORY" }),
         ipc.invoke("load_operational_snapshot", { apiBaseUrl: api, area: "ATTENDANCE" }),
         ipc.invoke("load_pos_bootstrap", { apiBaseUrl: api, outlet: "RESTAURANT" }),
         ipc.invoke("load_pos_bootstrap", { apiBaseUrl: api, outlet: "BAR" }),
         ipc.invoke("get_desktop_outbox", {}),
       ]);
       const inHouse = desk.data.stays.filter((s) => s.status === "IN_HOUSE").length;
       h.writeTable([
         ["Rooms", String(desk.data.rooms.length)],
         ["In house", String(inHouse)],
         ["Low stock", String(inventory.data.bootstrap.lowStock)],
         ["Attendance", String(attendance.data.bootstrap.attendance.length)],
         ["Restaurant orders", String(restaurant.data.orders.length)],
         ["Bar orders", String(bar.data.orders.length)],
         ["Outbox", String(outbox.length)],
       ]);
     }, () => document.getElementById("bench-floor") !== null);`,
    apiBaseUrl,
  );
  await inPage(session, `h.clearTable();`);
  record("screen_open_overview", overview, overviewFloor, 1.5);

  // The restaurant's point of sale, from the overview.
  const pos = await inPage(
    session,
    `return h.time(() => h.click(args[0]), () => document.querySelector(args[1]) !== null);`,
    NAV("Restaurant"),
    `ul[aria-label="Menu items"] li`,
  );
  const posFloor = await inPage(
    session,
    `const shown = h.rowsInView(args[1]);
     return h.time(async () => {
       const reply = await window.__KORVANE_IPC__.invoke("load_pos_bootstrap", { apiBaseUrl: args[0], outlet: "RESTAURANT" });
       const items = reply.data.categories.flatMap((c) => c.items);
       h.writeTable(items.slice(0, shown).map((item) => [item.name, String(item.price)]));
     }, () => document.getElementById("bench-floor") !== null);`,
    apiBaseUrl,
    `ul[aria-label="Menu items"] li`,
  );
  await inPage(session, `h.clearTable();`);
  record("screen_open_restaurant_pos", pos, posFloor, 1.5);
}

const spread = (values) => `${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)}`;

// A fresh window with the manager signed in, against the sample cloud now running.
async function signedInWindow() {
  const app = await startDesktopApp();
  await appWindowReady(app.session);
  await signIn(app.session, manager);
  await waitForWorkspace(app.session);
  return app;
}

// The front desk's opening at the small sample hotel, in the same build: the
// median over the runs after a first one that warms the page.
async function smallHotelFrontDesk() {
  const cloud = await startSampleCloud();
  let app = null;
  try {
    app = await signedInWindow();
    const times = [];
    for (let run = 0; run <= RUNS; run++) {
      await settleOnOverview(app.session);
      const opened = await openFrontDesk(app.session);
      if (run > 0) times.push(opened.ms);
    }
    return times;
  } finally {
    await app?.stop();
    await cloud.stop();
  }
}

let failed = false;
let largeDesk = null;
{
  const cloud = await startSampleCloud({ large: true });
  let app = null;
  try {
    app = await signedInWindow();
    const { session } = app;

    // A first pass warms the page's code and the backend's cache; not counted.
    await oneRun(session);
    results.clear();
    for (let run = 0; run < RUNS; run++) await oneRun(session);

    for (const [name, entry] of results) {
      const ours = median(entry.ours);
      const floor = median(entry.floor);
      const longest = Math.max(...entry.gaps);
      console.error(
        `${name}: ours ${spread(entry.ours)} ms, floor ${spread(entry.floor)} ms over ${RUNS} runs; ` +
          `longest frame gap ${longest.toFixed(0)} ms (the floor's own ${Math.max(...entry.floorGaps).toFixed(0)} ms)`,
      );
      console.log(benchLine(name, ours, floor, "ms", 1, entry.goal));
      if (longest > LONGEST_TASK_GOAL_MS) failed = true;
    }
    const allGaps = [...results.values()].flatMap((entry) => entry.gaps);
    // Not a comparison: the goal is a fixed bound.
    console.log(`bench screen_longest_page_task longest=${Math.max(...allGaps).toFixed(0)}ms goal<=${LONGEST_TASK_GOAL_MS}ms`);
    largeDesk = results.get("screen_open_front_desk");
  } catch (error) {
    console.error(`bench_large_screens: ${error.message}`);
    failed = true;
  } finally {
    await app?.stop();
    await cloud.stop();
  }
}

if (largeDesk !== null) {
  try {
    const small = await smallHotelFrontDesk();
    console.error(
      `screen_front_desk_large_vs_small: large ${spread(largeDesk.ours)} ms, small ${spread(small)} ms over ${RUNS} runs; ` +
        `the large hotel's longest frame gap ${Math.max(...largeDesk.gaps).toFixed(0)} ms`,
    );
    console.log(benchLine("screen_front_desk_large_vs_small", median(largeDesk.ours), median(small), "ms", 1, LARGE_OVER_SMALL_GOAL));
  } catch (error) {
    console.error(`bench_large_screens: the small hotel: ${error.message}`);
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
