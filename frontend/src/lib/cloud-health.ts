import { cloudHealthSchema } from "./cloud-health-record";
import { cloudRequestTicket, reportCloudHealth } from "./cloud-state";
import { invokeCommand } from "./invoke-command";

export { cloudHealthSchema, type CloudHealth } from "./cloud-health-record";

let probing = false;

/**
 * Asks the health probe now and shows its answer, when a change went
 * unconfirmed for a reason only the probe can name (the cloud away, a
 * gateway's 5xx, an answer too late). Nothing is replayed: a row whose route
 * keeps failing would be sent again at every change queued behind it, and
 * reach its last attempt in minutes. One probe at a time; a failed one says
 * nothing.
 */
export function probeCloudAfterDoubt(apiBaseUrl: string): void {
  if (probing) return;
  probing = true;
  const ticket = cloudRequestTicket();
  invokeCommand("check_cloud_health", { apiBaseUrl })
    .then((reply) => {
      const health = cloudHealthSchema.safeParse(reply);
      if (health.success) reportCloudHealth(health.data, ticket);
    })
    .catch(() => undefined)
    .finally(() => {
      probing = false;
    });
}
