// The cloud base address is fixed when the front end is built; the backend
// builds every cloud address from it, so a wrong value must stop the build.
export const DEFAULT_API_BASE_URL = "https://cloud.korvane.invalid/api/v1";

const LOOPBACK_HOSTS = new Set(["127.0.0.1", "localhost", "[::1]"]);
const API_PATH_SUFFIX = "/api/v1";

/** Returns why `value` cannot be the cloud base address, or null when it can. */
export function apiBaseUrlProblem(value: string): string | null {
  if (value !== value.trim() || value.length === 0) {
    return "must be a non-empty address without surrounding blanks";
  }
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return "is not a valid absolute URL";
  }
  if (url.username !== "" || url.password !== "") {
    return "must not carry credentials";
  }
  if (url.search !== "" || url.hash !== "" || value.includes("?") || value.includes("#")) {
    return "must not carry a query or fragment";
  }
  if (!value.endsWith(API_PATH_SUFFIX) || !url.pathname.endsWith(API_PATH_SUFFIX)) {
    return `must end with "${API_PATH_SUFFIX}" (no trailing slash)`;
  }
  if (url.protocol === "https:") return null;
  if (url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname)) return null;
  return "must use HTTPS (plain HTTP only for 127.0.0.1, localhost or [::1])";
}

/** The configured value, or the placeholder when none is set; throws on a bad value. */
export function resolveApiBaseUrl(configured: string | undefined): string {
  const value = configured === undefined || configured === "" ? DEFAULT_API_BASE_URL : configured;
  const problem = apiBaseUrlProblem(value);
  if (problem !== null) {
    throw new Error(`VITE_API_BASE_URL ${problem}: ${JSON.stringify(value)}`);
  }
  return value;
}
