import { z } from "zod";
import { defineCommand } from "../../lib/define-command";
import {
  OPERATIONAL_AREAS,
  areaDataSchemas,
  frontDeskActionInputSchema,
  frontDeskDetailSchema,
  mutationResultSchema,
  operationalMutationInputSchema,
  snapshotEnvelopeSchema,
  type AreaDataMap,
  type FrontDeskActionInput,
  type FrontDeskDetail,
  type MutationResult,
  type OperationalArea,
  type OperationalMutationInput,
  type SnapshotSource,
} from "./operations-schemas";

export interface AreaSnapshot<A extends OperationalArea> {
  data: AreaDataMap[A];
  source: SnapshotSource;
  cachedAt: string;
}

const snapshotCommand = defineCommand({
  name: "load_operational_snapshot",
  args: z.object({ apiBaseUrl: z.string(), area: z.enum(OPERATIONAL_AREAS) }),
  reply: snapshotEnvelopeSchema,
});

const mutationCommand = defineCommand({
  name: "submit_operational_mutation",
  args: z.object({ apiBaseUrl: z.string(), mutation: operationalMutationInputSchema }),
  reply: mutationResultSchema,
});

const detailCommand = defineCommand({
  name: "load_front_desk_detail",
  args: z.object({ apiBaseUrl: z.string(), stayId: z.string() }),
  reply: frontDeskDetailSchema,
});

const actionCommand = defineCommand({
  name: "submit_front_desk_action",
  args: z.object({ apiBaseUrl: z.string(), action: frontDeskActionInputSchema }),
  // Callers use only the fact of success; the cloud's body is passed on as it came.
  reply: z.unknown(),
});

/** "FRONT DESK data is incompatible. rooms.0.number: …" — the first four issues. */
export function incompatibleAreaMessage(area: OperationalArea, error: z.ZodError): string {
  const issues = error.issues
    .slice(0, 4)
    .map((issue) => `${issue.path.length === 0 ? "data" : issue.path.join(".")}: ${issue.message}`)
    .join("; ");
  return `${area.replaceAll("_", " ")} data is incompatible. ${issues}`;
}

/**
 * The area's working data, live or the last saved copy. Fails with the
 * command's error, or with a plain Error naming the first mismatches when the
 * data does not have the area's shape.
 */
export async function loadOperationalSnapshot<A extends OperationalArea>(
  apiBaseUrl: string,
  area: A,
): Promise<AreaSnapshot<A>> {
  const envelope = await snapshotCommand({ apiBaseUrl, area });
  const checked = areaDataSchemas[area].safeParse(envelope.data);
  if (!checked.success) throw new Error(incompatibleAreaMessage(area, checked.error));
  return { ...envelope, data: checked.data as AreaDataMap[A] };
}

/** Writes the change to the outbox and sends it; CONFLICT resolves like the other states. */
export function submitOperationalMutation(
  apiBaseUrl: string,
  mutation: OperationalMutationInput,
): Promise<MutationResult> {
  return mutationCommand({ apiBaseUrl, mutation });
}

/** The verified folio of one stay; needs the cloud. */
export function loadFrontDeskDetail(apiBaseUrl: string, stayId: string): Promise<FrontDeskDetail> {
  return detailCommand({ apiBaseUrl, stayId });
}

/** Sends one front-desk action straight to the cloud; never queued. */
export function submitFrontDeskAction(apiBaseUrl: string, action: FrontDeskActionInput): Promise<unknown> {
  return actionCommand({ apiBaseUrl, action });
}
