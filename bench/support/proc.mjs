// What /proc says of the program's processes: their children and memory.
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import path from "node:path";

function statusKiB(pid, field) {
  const m = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return m ? Number(m[1]) : 0;
}

export const rssKiB = (pid) => statusKiB(pid, "VmRSS");

// The most the process has held since it started or since resetPeak(pid).
export const peakKiB = (pid) => statusKiB(pid, "VmHWM");

// Starts a new peak at the present resident size.
export function resetPeak(pid) {
  writeFileSync(`/proc/${pid}/clear_refs`, "5");
}

// Proportional share: libraries mapped by several of the processes count once in the sum.
export function pssKiB(pid) {
  const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
  return m ? Number(m[1]) : 0;
}

// The direct children of a process, each with its program's base name.
export function children(parent) {
  const out = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === parent) {
        const cmd = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0")[0];
        out.push({ pid: Number(entry), cmd, name: path.basename(cmd) });
      }
    } catch {
      // gone meanwhile
    }
  }
  return out;
}
