import { CheckCircle2, RefreshCw, Search, Wifi, WifiOff } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { API_BASE_URL } from "../../lib/api-base-url";
import { useCloudUnreachable } from "../../lib/cloud-state";
import { AssetsView } from "../assets/AssetsView";
import { AttendanceView } from "../attendance/AttendanceView";
import { FrontDeskScreen } from "../front-desk/FrontDeskScreen";
import { InventoryView } from "../inventory/InventoryView";
import { operationsErrorText } from "./area-shared";
import { loadOperationalSnapshot, type AreaSnapshot } from "./operations-commands";
import type { AreaDataMap, OperationalArea, SnapshotSource } from "./operations-schemas";
import { QuickOperationForm } from "./QuickOperationForm";

export const AREA_HEADINGS: Readonly<Record<OperationalArea, { eyebrow: string; title: string; description: string }>> = {
  FRONT_DESK: {
    eyebrow: "Front desk",
    title: "Rooms, arrivals and in-house guests",
    description: "The latest verified property view stays available offline.",
  },
  INVENTORY: {
    eyebrow: "Inventory",
    title: "Stock position by store",
    description: "Watch balances and low-stock items from this workstation.",
  },
  ATTENDANCE: {
    eyebrow: "Attendance",
    title: "People on duty",
    description: "Review staff attendance and the current operational roster.",
  },
  ASSETS: {
    eyebrow: "Assets",
    title: "Property asset register",
    description: "Find equipment, condition, location and movement status.",
  },
};

const LOAD_FAILED = "This workspace could not be loaded.";

export interface OperationalAreaScreenProps {
  area: OperationalArea;
  currency: string;
  currentUserId: string;
  permissions: readonly string[];
  propertyName: string;
}

export function OperationalAreaScreen({ area, currency, currentUserId, permissions, propertyName }: OperationalAreaScreenProps) {
  const [envelope, setEnvelope] = useState<AreaSnapshot<OperationalArea> | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [notice, setNotice] = useState<string | null>(null);
  const alive = useRef(true);
  const heading = AREA_HEADINGS[area];
  // Data the cloud sent is no longer live once the cloud has stopped answering.
  const unreachable = useCloudUnreachable();
  const source: SnapshotSource | null = envelope === null ? null : unreachable ? "CACHE" : envelope.source;
  const headingId = `area-heading-${area.toLowerCase()}`;

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    let active = true;
    setEnvelope(null);
    setLoading(true);
    setError(null);
    loadOperationalSnapshot(API_BASE_URL, area).then(
      (loaded) => {
        if (active) setEnvelope(loaded);
      },
      (failure: unknown) => {
        if (active) setError(operationsErrorText(failure, LOAD_FAILED));
      },
    ).finally(() => {
      if (active) setLoading(false);
    });
    return () => {
      active = false;
    };
  }, [area]);

  /** Reloads the snapshot; a failure keeps the rows on screen and is re-thrown for callers that wait. */
  const reload = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      const loaded = await loadOperationalSnapshot(API_BASE_URL, area);
      if (alive.current) setEnvelope(loaded);
    } catch (failure) {
      if (alive.current) setError(operationsErrorText(failure, LOAD_FAILED));
      throw failure;
    } finally {
      if (alive.current) setLoading(false);
    }
  }, [area]);

  const reloadQuietly = () => void reload().catch(() => undefined);

  return (
    <section aria-labelledby={headingId} className="flex flex-col gap-4">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="text-xs font-medium tracking-widest text-muted-foreground uppercase">{heading.eyebrow}</p>
          <h1 id={headingId} className="text-2xl font-semibold tracking-tight">
            {heading.title}
          </h1>
          <p className="text-sm text-muted-foreground">{heading.description}</p>
        </div>
        <div className="flex items-center gap-2">
          <SourceBadge source={source} loading={loading} />
          <Button
            variant="outline"
            size="icon"
            aria-label="Refresh"
            title="Refresh"
            disabled={loading}
            onClick={reloadQuietly}
          >
            <RefreshCw className={loading ? "animate-spin motion-reduce:animate-none" : undefined} aria-hidden="true" />
          </Button>
        </div>
      </div>
      {error !== null && (
        <p role="alert" className="rounded-md border border-destructive/30 bg-destructive/10 px-3 py-2 text-sm text-destructive">
          {error}
        </p>
      )}
      {notice !== null && (
        <p role="status" className="flex items-center gap-2 rounded-md border border-success/30 bg-success/10 px-3 py-2 text-sm text-success">
          <CheckCircle2 className="size-4 shrink-0" aria-hidden="true" />
          {notice}
        </p>
      )}
      <div className="relative max-w-md">
        <Search className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground" aria-hidden="true" />
        <Input
          type="search"
          aria-label={`Search ${heading.eyebrow.toLowerCase()}`}
          placeholder={`Search ${heading.eyebrow.toLowerCase()}`}
          className="pl-9"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
      </div>
      {envelope !== null ? (
        <>
          {area !== "FRONT_DESK" && (
            <QuickOperationForm
              key={area}
              area={area}
              data={envelope.data as AreaDataMap["INVENTORY"]}
              permissions={permissions}
              onSaved={(message, synced) => {
                setNotice(message);
                if (synced) reloadQuietly();
              }}
            />
          )}
          <OperationalAreaBody
            area={area}
            currency={currency}
            currentUserId={currentUserId}
            data={envelope.data}
            onNotice={setNotice}
            onReload={reload}
            permissions={permissions}
            propertyName={propertyName}
            search={search.trim()}
            source={source ?? envelope.source}
          />
        </>
      ) : loading ? (
        <div className="flex min-h-48 items-center justify-center rounded-lg border border-dashed text-sm text-muted-foreground">
          Loading {heading.eyebrow.toLowerCase()}…
        </div>
      ) : null}
    </section>
  );
}

function SourceBadge({ source, loading }: { source: SnapshotSource | null; loading: boolean }) {
  if (source === "CACHE")
    return (
      <Badge variant="warning">
        <WifiOff className="size-3.5" aria-hidden="true" />
        Offline snapshot
      </Badge>
    );
  if (source === "CLOUD")
    return (
      <Badge variant="success">
        <Wifi className="size-3.5" aria-hidden="true" />
        Live data
      </Badge>
    );
  return (
    <Badge variant="outline">
      <RefreshCw className={loading ? "size-3.5 animate-spin motion-reduce:animate-none" : "size-3.5"} aria-hidden="true" />
      {loading ? "Loading" : "Unavailable"}
    </Badge>
  );
}

export interface OperationalAreaBodyProps {
  area: OperationalArea;
  currency: string;
  currentUserId: string;
  data: AreaDataMap[OperationalArea];
  onNotice: (notice: string | null) => void;
  onReload: () => Promise<void>;
  permissions: readonly string[];
  propertyName: string;
  search: string;
  source: SnapshotSource;
}

export function OperationalAreaBody({ area, data, search, ...frontDesk }: OperationalAreaBodyProps) {
  switch (area) {
    case "FRONT_DESK":
      return <FrontDeskScreen data={data as AreaDataMap["FRONT_DESK"]} search={search} {...frontDesk} />;
    case "INVENTORY":
      return <InventoryView data={data as AreaDataMap["INVENTORY"]} search={search} />;
    case "ATTENDANCE":
      return <AttendanceView data={data as AreaDataMap["ATTENDANCE"]} search={search} />;
    case "ASSETS":
      return <AssetsView data={data as AreaDataMap["ASSETS"]} search={search} />;
  }
}
