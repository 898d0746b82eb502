// The usual start of a screen test file: the sample cloud, then the app
// against it, both up before the first test and both stopped after the last
// (the app first, so it never sees its cloud go away at the end).
import { before, after } from "node:test";
import { startDesktopApp } from "./desktop-app.mjs";
import { startSampleCloud } from "./sample-cloud.mjs";

// Registers the hooks on the calling file and answers the object whose
// `cloud` and `app` are set once they are running; `cloudOptions` go to the
// sample cloud (for example `{ large: true }`).
export function useSampleCloudAndApp(cloudOptions) {
  const running = { cloud: undefined, app: undefined };
  before(async () => {
    running.cloud = await startSampleCloud(cloudOptions);
    running.app = await startDesktopApp();
  });
  after(async () => {
    try {
      await running.app?.stop();
    } finally {
      await running.cloud?.stop();
    }
  });
  return running;
}
