// Test entry of the page for the data-tab tests: the real page, with a
// handle on the registry (window.__dataTab). The fixture bundles it with the
// registry patched to log every operation that one view asks of another
// (window.__registryCalls), whether or not a view provides it yet.
import "../../../src/ui/page/js/main.js";
import { call } from "../../../src/ui/page/js/registry.js";
import { state } from "../../../src/ui/page/js/state.js";

window.__dataTab = { call, state };
