import { dirname } from "node:path";
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import { loadEnv } from "vite";
import { defineConfig } from "vitest/config";
import { resolveApiBaseUrl } from "./config/api-base-url.ts";

const frontendDir = dirname(fileURLToPath(import.meta.url));

export default defineConfig(({ mode }) => {
  // Same sources Vite itself reads (env files, then the process environment).
  const env = loadEnv(mode, frontendDir, "VITE_");
  const apiBaseUrl = resolveApiBaseUrl(env.VITE_API_BASE_URL);

  return {
    root: frontendDir,
    plugins: [tailwindcss()],
    define: {
      "import.meta.env.VITE_API_BASE_URL": JSON.stringify(apiBaseUrl),
    },
    // Nothing is copied verbatim into the build: the shell embeds exactly
    // the page, one bundle, one style sheet and the five fonts.
    publicDir: false,
    server: {
      host: "127.0.0.1",
      port: 1420,
      strictPort: true,
    },
    build: {
      outDir: "dist",
      emptyOutDir: true,
      sourcemap: false,
      assetsInlineLimit: 0,
      // The page runs under a script-src policy that only allows the bundle's
      // own hash, so no inline polyfill may be added to the host page.
      modulePreload: { polyfill: false },
      // The shell embeds one script bundle and serves it from memory, so the
      // size Vite warns about (meant for pages split into chunks fetched over
      // a network) is the whole app by design: about 620 kB, most of it React
      // and the reply schemas. The limit still catches a dependency that
      // would make the page much larger to parse at every start.
      chunkSizeWarningLimit: 800,
      rolldownOptions: {
        onwarn(warning, defaultHandler) {
          // React server-component markers in dependencies mean nothing in one client bundle.
          if (warning.code === "MODULE_LEVEL_DIRECTIVE") return;
          defaultHandler(warning);
        },
        output: {
          codeSplitting: false,
        },
      },
    },
    test: {
      environment: "jsdom",
      include: ["src/**/*.test.{ts,tsx}", "config/**/*.test.ts"],
      setupFiles: ["./src/test/setup.ts"],
      restoreMocks: true,
      // A file's first render pays for jsdom and React starting; on a busy
      // 2-core machine that alone can pass the 5 s default.
      testTimeout: 20_000,
    },
  };
});
