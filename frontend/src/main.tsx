import "@fontsource-variable/geist";
import "./index.css";
import { z } from "zod";
import { mountDesktopApp } from "./app/mount";

// The page's policy forbids eval; stop the validator from probing for it.
z.config({ jitless: true });

mountDesktopApp(document.getElementById("root"));
