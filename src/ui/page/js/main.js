// Entry of the page's one script module.
import "../styles/index.css";
import "./views/index.js";
import { attachConnectionHandlers, startConnectionScreen } from "./connection.js";
import { keepDateFieldKeys } from "./date-keys.js";
import { attachEmptyDates } from "./empty-dates.js";
import { fillRegistry } from "./elements.js";
import { OP } from "./operations.js";
import { attachFilePickers } from "./file-pickers.js";
import { runReadyHooks, start } from "./registry.js";
import { attachShellHandlers } from "./shell.js";
import { attachValidityNotices } from "./validity.js";
import { applyStoredLogo, applyStoredPalette, attachDesignHandlers } from "./themes.js";

function startPage() {
  fillRegistry();
  // Palette and logo come first, so the connection screen already shows them.
  applyStoredPalette();
  applyStoredLogo();
  start(OP.selectConfigurationTab, "datos-panel");
  attachFilePickers();
  attachValidityNotices();
  attachEmptyDates();
  keepDateFieldKeys();
  runReadyHooks();
  attachShellHandlers();
  attachDesignHandlers();
  attachConnectionHandlers();
  startConnectionScreen();
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", startPage, { once: true });
else startPage();
