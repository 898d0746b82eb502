import { useRef, useState, type FormEvent } from "react";
import { Button } from "../../components/ui/Button";
import { Field } from "../../components/ui/field";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import { API_BASE_URL } from "../../lib/api-base-url";
import { isolate } from "../../lib/bidi";
import { operationsErrorText } from "./area-shared";
import { withClientReference } from "./client-reference";
import { submitOperationalMutation } from "./operations-commands";
import type { AreaDataMap, OperationalMutationInput } from "./operations-schemas";

export type RegisterArea = "INVENTORY" | "ATTENDANCE" | "ASSETS";

const ATTENDANCE_STATUSES = [
  ["PRESENT", "Present"],
  ["LATE", "Late"],
  ["ABSENT", "Absent"],
  ["HALF_DAY", "Half day"],
  ["ON_LEAVE", "On leave"],
] as const;

const MOVEMENT_TYPES = [
  ["STOCK_OUT", "Stock out"],
  ["WASTAGE", "Wastage"],
  ["RETURN_IN", "Return in"],
  ["RETURN_OUT", "Return out"],
  ["ADJUSTMENT_IN", "Adjust in"],
  ["ADJUSTMENT_OUT", "Adjust out"],
] as const;
type InventoryMovementType = (typeof MOVEMENT_TYPES)[number][0];

const ASSET_DIRECTIONS = [
  ["OUT", "Check out"],
  ["IN", "Check in"],
] as const;

const ASSET_PURPOSES = [
  ["REPAIR", "Repair"],
  ["TRANSFER", "Transfer"],
  ["DISPOSAL", "Disposal"],
] as const;

/** Whether the user may record this area's quick operation. */
export function canRecordQuickOperation(area: RegisterArea, permissions: readonly string[]): boolean {
  switch (area) {
    case "ATTENDANCE":
      return permissions.includes("attendance.manage");
    case "INVENTORY":
      return ["inventory.issue", "inventory.receive", "inventory.adjust"].some((p) => permissions.includes(p));
    case "ASSETS":
      return permissions.includes("assets.manage");
  }
}

export interface QuickOperationFormProps<A extends RegisterArea> {
  area: A;
  data: AreaDataMap[A];
  permissions: readonly string[];
  onSaved: (message: string, synced: boolean) => void;
  /** The clock, replaceable in tests. */
  now?: () => Date;
}

export function QuickOperationForm<A extends RegisterArea>({
  area,
  data,
  permissions,
  onSaved,
  now = () => new Date(),
}: QuickOperationFormProps<A>) {
  const [employeeId, setEmployeeId] = useState("");
  const [storeId, setStoreId] = useState("");
  const [productId, setProductId] = useState("");
  const [assetCode, setAssetCode] = useState("");
  const [attendanceStatus, setAttendanceStatus] = useState("PRESENT");
  const [movementType, setMovementType] = useState<InventoryMovementType>("STOCK_OUT");
  const [quantity, setQuantity] = useState("1");
  const [assetDirection, setAssetDirection] = useState<"OUT" | "IN">("OUT");
  const [assetPurpose, setAssetPurpose] = useState("REPAIR");
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const unconfirmed = useRef<{ signature: string; mutation: OperationalMutationInput } | null>(null);

  if (!canRecordQuickOperation(area, permissions)) return null;

  const quantityValue = Number(quantity);
  const ready =
    area === "ATTENDANCE"
      ? employeeId !== ""
      : area === "INVENTORY"
        ? storeId !== "" && productId !== "" && quantity.trim() !== "" && quantityValue > 0
        : assetCode.trim().length >= 8;

  function buildMutation(): OperationalMutationInput {
    const moment = now();
    if (area === "ATTENDANCE") {
      // The backend's attendance day is the UTC day of the moment it was recorded.
      const workDate = moment.toISOString().slice(0, 10);
      const payload: Record<string, unknown> = { employeeId, workDate, status: attendanceStatus };
      if (attendanceStatus === "PRESENT" || attendanceStatus === "LATE") payload.clockInAt = moment.toISOString();
      return { kind: "ATTENDANCE_RECORD", aggregateId: `${employeeId}-${workDate}`, payload };
    }
    if (area === "INVENTORY") {
      return {
        kind: "INVENTORY_MOVEMENT",
        aggregateId: `${storeId}-${productId}`,
        payload: {
          storeId,
          productId,
          movementType,
          quantity: quantityValue,
          unitCost: 0,
          referenceType: "DESKTOP_OPERATION",
          referenceId: `DESKTOP-${moment.getTime()}`,
        },
      };
    }
    const qrCode = assetCode.trim();
    return assetDirection === "OUT"
      ? { kind: "ASSET_CHECK_OUT", aggregateId: qrCode, payload: { qrCode, purpose: assetPurpose } }
      : { kind: "ASSET_CHECK_IN", aggregateId: qrCode, payload: { qrCode } };
  }

  // What the form holds; a change to any of it makes the next press a new entry.
  const formSignature = JSON.stringify([area, employeeId, attendanceStatus, storeId, productId, movementType, quantity, assetDirection, assetPurpose, assetCode]);

  async function save(event: FormEvent) {
    event.preventDefault();
    if (!ready || saving) return;
    setSaving(true);
    setError(null);
    // An entry whose outcome is unknown (the command failed without saying
    // what became of it) goes again exactly as it went, its time and its
    // reference included, until the form changes: the cloud then records it
    // once however often it was pressed. Any answer with a state settles it,
    // and the next press is a new entry made at that press.
    const kept = unconfirmed.current;
    const mutation = kept !== null && kept.signature === formSignature ? kept.mutation : withClientReference(buildMutation());
    unconfirmed.current = { signature: formSignature, mutation };
    try {
      const result = await submitOperationalMutation(API_BASE_URL, mutation);
      if (unconfirmed.current?.mutation === mutation) unconfirmed.current = null;
      if (result.state === "CONFLICT") {
        setError(result.message);
      } else {
        onSaved(result.message, result.state === "SYNCED");
        if (area === "ASSETS") setAssetCode("");
      }
    } catch (failure) {
      setError(operationsErrorText(failure, "The operation could not be saved."));
    } finally {
      setSaving(false);
    }
  }

  return (
    <form
      aria-label="Quick operation"
      onSubmit={(event) => void save(event)}
      className="rounded-lg border bg-card p-4 text-card-foreground"
    >
      <div className="flex flex-wrap items-end gap-3">
        {area === "ATTENDANCE" && (
          <>
            <Field label="Employee" className="w-64">
              <OptionSelect
                value={employeeId}
                onChange={(e) => setEmployeeId(e.target.value)}
                placeholder="Select employee"
                options={(data as AreaDataMap["ATTENDANCE"]).bootstrap.employees.map(
                  (employee) => [employee.id, `${isolate(employee.firstName)} ${isolate(employee.lastName)}`] as const,
                )}
              />
            </Field>
            <Field label="Status" className="w-44">
              <OptionSelect value={attendanceStatus} onChange={(e) => setAttendanceStatus(e.target.value)} options={ATTENDANCE_STATUSES} />
            </Field>
          </>
        )}
        {area === "INVENTORY" && (
          <>
            <Field label="Store" className="w-52">
              <OptionSelect
                value={storeId}
                onChange={(e) => setStoreId(e.target.value)}
                placeholder="Select store"
                options={(data as AreaDataMap["INVENTORY"]).bootstrap.stores.map((store) => [store.id, store.name] as const)}
              />
            </Field>
            <Field label="Product" className="w-60">
              <OptionSelect
                value={productId}
                onChange={(e) => setProductId(e.target.value)}
                placeholder="Select product"
                options={(data as AreaDataMap["INVENTORY"]).bootstrap.products.map((product) => [product.id, product.name] as const)}
              />
            </Field>
            <Field label="Movement" className="w-40">
              <OptionSelect value={movementType} onChange={(e) => setMovementType(e.target.value as InventoryMovementType)} options={MOVEMENT_TYPES} />
            </Field>
            {/* Any step: steps of 0.01 counted from 0.0001 would refuse a whole quantity such as 1. */}
            <Field label="Quantity" className="w-32">
              <Input type="number" min={0.0001} step="any" value={quantity} onChange={(e) => setQuantity(e.target.value)} />
            </Field>
          </>
        )}
        {area === "ASSETS" && (
          <>
            <Field label="Asset QR code" className="w-64">
              <Input placeholder="Scan or enter code" value={assetCode} onChange={(e) => setAssetCode(e.target.value)} />
            </Field>
            <Field label="Movement" className="w-40">
              <OptionSelect
                value={assetDirection}
                onChange={(e) => setAssetDirection(e.target.value === "IN" ? "IN" : "OUT")}
                options={ASSET_DIRECTIONS}
              />
            </Field>
            {assetDirection === "OUT" && (
              <Field label="Purpose" className="w-40">
                <OptionSelect value={assetPurpose} onChange={(e) => setAssetPurpose(e.target.value)} options={ASSET_PURPOSES} />
              </Field>
            )}
          </>
        )}
        <Button type="submit" disabled={saving || !ready}>
          {saving ? "Saving…" : "Save operation"}
        </Button>
      </div>
      {error !== null && (
        <p role="alert" className="mt-3 text-sm text-destructive">
          {error}
        </p>
      )}
      <p className="mt-3 text-xs text-muted-foreground">
        If the cloud is unavailable, this operation is stored in the encrypted-session workstation outbox and replayed on
        reconnect.
      </p>
    </form>
  );
}
