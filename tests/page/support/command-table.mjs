// The command table comes from the program itself (`quelvar_cli --commands`),
// so the fake bridge checks the page against what the router really accepts.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

let cached = null;

export function buildDir() {
  return path.resolve(process.env.QUELVAR_BUILD_DIR || path.join(REPO_ROOT, "build"));
}

export function loadCommandTable() {
  if (cached) return cached;
  const cli = path.join(buildDir(), "quelvar_cli");
  if (!existsSync(cli)) {
    throw new Error(
      `page tests need the command table from ${cli}, which does not exist: ` +
        "build the program first (bash scripts/build.sh) or set QUELVAR_BUILD_DIR to the build directory",
    );
  }
  let text;
  try {
    text = execFileSync(cli, ["--commands"], { encoding: "utf8", timeout: 30_000 });
  } catch (err) {
    throw new Error(`${cli} --commands failed: ${err.message}`);
  }
  const table = JSON.parse(text);
  if (!Array.isArray(table) || table.length === 0 || !table.every((c) => typeof c.name === "string" && Array.isArray(c.args))) {
    throw new Error(`${cli} --commands did not print a command table`);
  }
  cached = table;
  return table;
}
