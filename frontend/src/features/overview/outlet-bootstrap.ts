import { z } from "zod";
import { defineCommand } from "../../lib/define-command";
import { snapshotEnvelopeSchema } from "../operations/operations-schemas";

/**
 * The outlet's point-of-sale bootstrap as the overview reads it: only its
 * open orders are counted, whatever else the bootstrap carries.
 */
const outletSummarySchema = z.looseObject({ orders: z.array(z.unknown()).default([]) });

const outletEnvelopeSchema = snapshotEnvelopeSchema.extend({ data: outletSummarySchema });
export type OutletEnvelope = z.infer<typeof outletEnvelopeSchema>;

const bootstrapCommand = defineCommand({
  name: "load_pos_bootstrap",
  args: z.object({ apiBaseUrl: z.string(), outlet: z.enum(["RESTAURANT", "BAR"]) }),
  reply: outletEnvelopeSchema,
});

export function loadOutletBootstrap(apiBaseUrl: string, outlet: "RESTAURANT" | "BAR"): Promise<OutletEnvelope> {
  return bootstrapCommand({ apiBaseUrl, outlet });
}
