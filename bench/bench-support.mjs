// Shared by the window benchmarks: the report line, and for those that time
// commands from inside the page, the batch timer. The page's clock only ticks
// in whole milliseconds, so calls run back to back in batches, ours and the
// floor's alternating, and the figure is the median over the batches of the
// mean time per call.

// Page-side source defining
//   timeBatches(ours, floor, calls, batch, warmUp) -> { ours: [ms], floor: [ms] }
// where `ours` and `floor` each make one awaited call. Put it at the top of an
// executeAsyncScript body.
export const TIME_BATCHES_SOURCE = `
  const timeBatches = async (ours, floor, calls, batch, warmUp) => {
    const run = async (once, n) => {
      const start = performance.now();
      for (let i = 0; i < n; i++) await once();
      return (performance.now() - start) / n;
    };
    await run(ours, warmUp);
    await run(floor, warmUp);
    const result = { ours: [], floor: [] };
    for (let made = 0; made < calls; made += batch) {
      result.ours.push(await run(ours, batch));
      result.floor.push(await run(floor, batch));
    }
    return result;
  };`;

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// bench <name> ours=<value><unit> floor=<value><unit> ratio=<x.xx> goal<=<y.y>
export function benchLine(name, ours, floor, unit, digits, goal) {
  return (
    `bench ${name} ours=${ours.toFixed(digits)}${unit} floor=${floor.toFixed(digits)}${unit} ` +
    `ratio=${(ours / floor).toFixed(2)} goal<=${goal.toFixed(1)}`
  );
}

// Waits for the window under WebDriver to show the app, and lets page-side
// timing scripts run for up to ten minutes.
export async function appWindowReady(session) {
  await session.wait(async () => (await session.getTitle()) === "Korvane ERP Desktop", 15_000);
  await session.manage().setTimeouts({ script: 600_000 });
}
