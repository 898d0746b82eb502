import { describe, expect, it } from "vitest";
import { apiBaseUrlProblem, DEFAULT_API_BASE_URL, resolveApiBaseUrl } from "./api-base-url";

describe("cloud base address build setting", () => {
  it.each([
    "https://cloud.example.com/api/v1",
    "https://cloud.example.com:8443/hotel/api/v1",
    "http://127.0.0.1:8787/api/v1",
    "http://localhost:8787/api/v1",
    "http://[::1]:8787/api/v1",
    DEFAULT_API_BASE_URL,
  ])("accepts %s", (value) => {
    expect(apiBaseUrlProblem(value)).toBeNull();
  });

  it.each([
    ["plain HTTP to a remote host", "http://cloud.example.com/api/v1"],
    ["plain HTTP to another private address", "http://192.168.1.10/api/v1"],
    ["a trailing slash", "https://cloud.example.com/api/v1/"],
    ["a different path", "https://cloud.example.com/api/v2"],
    ["no path", "https://cloud.example.com"],
    ["a query", "https://cloud.example.com/api/v1?x=1"],
    ["an empty query mark", "https://cloud.example.com/api/v1?"],
    ["a fragment", "https://cloud.example.com/api/v1#top"],
    ["credentials", "https://user:secret@cloud.example.com/api/v1"],
    ["surrounding blanks", " https://cloud.example.com/api/v1"],
    ["another scheme", "ftp://cloud.example.com/api/v1"],
    ["a relative address", "/api/v1"],
  ])("refuses %s", (_why, value) => {
    expect(apiBaseUrlProblem(value)).not.toBeNull();
  });

  it("uses the placeholder when nothing is configured and throws on a bad value", () => {
    expect(resolveApiBaseUrl(undefined)).toBe(DEFAULT_API_BASE_URL);
    expect(resolveApiBaseUrl("")).toBe(DEFAULT_API_BASE_URL);
    expect(() => resolveApiBaseUrl("http://cloud.example.com/api/v1")).toThrow(/HTTPS/);
  });
});
