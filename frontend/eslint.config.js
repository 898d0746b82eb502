import js from "@eslint/js";
import { defineConfig, globalIgnores } from "eslint/config";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import importX from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// The plugin's TypeScript preset, for its settings only: without them the
// cycle check skips every .ts and .tsx file it reaches.
const importXTypeScript = importX.flatConfigs.typescript.settings;

// The type-aware rule sets are left out on purpose: they tripled the run
// time and, on this code, flagged test idioms (async fakes, rejections with
// the command channel's plain error records) rather than faults.
export default defineConfig(
  globalIgnores(["dist/"]),
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: {
      "react-hooks": reactHooks,
      "import-x": importX,
    },
    settings: {
      "import-x/extensions": importXTypeScript["import-x/extensions"],
      "import-x/external-module-folders": importXTypeScript["import-x/external-module-folders"],
      "import-x/parsers": importXTypeScript["import-x/parsers"],
      "import-x/resolver-next": [createTypeScriptImportResolver({ project: "./tsconfig.json" })],
    },
    rules: {
      // Dropping a key by destructuring the rest is how a copy without it is made here.
      "@typescript-eslint/no-unused-vars": ["error", { ignoreRestSiblings: true }],
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      // A type two files share lives in a third, so a circle made only of
      // type imports is still a circle.
      "import-x/no-cycle": ["error", { ignoreExternal: true, includeTypes: true }],
    },
  },
);
