// Test entry of the page for the operations test: the real page, and a
// handle on the named operations that no view provides (window.__unprovided).
import "../../../src/ui/page/js/main.js";
import { OP } from "../../../src/ui/page/js/operations.js";
import { provided } from "../../../src/ui/page/js/registry.js";

window.__unprovided = () => Object.values(OP).filter((name) => !provided(name));
