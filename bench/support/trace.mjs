// Reading a Chromium trace: the renderer's main-thread tasks between the
// marks "qvb-start-NAME" and "qvb-end-NAME", and (with the timeline
// categories) what their time went to.

export const TASK_CATEGORIES = ["toplevel", "blink.user_timing"];
export const PROFILE_CATEGORIES = [...TASK_CATEGORIES, "devtools.timeline", "v8", "disabled-by-default-devtools.timeline"];

const TASK_NAMES = new Set(["ThreadControllerImpl::RunTask", "RunTask"]);

// Timeline event names grouped as the developer tools' summary does.
const GROUPS = [
  ["style", ["UpdateLayoutTree", "RecalculateStyles", "ScheduleStyleRecalculation"]],
  ["layout", ["Layout", "InvalidateLayout"]],
  ["parse HTML", ["ParseHTML", "ParseAuthorStyleSheet"]],
  ["paint & composite", ["Paint", "PrePaint", "Layerize", "UpdateLayer", "UpdateLayerTree", "CompositeLayers", "Commit", "PaintImage", "RasterTask"]],
  ["garbage collection", ["MinorGC", "MajorGC", "V8.GCScavenger", "V8.GCFinalizeMC", "V8.GCIncrementalMarking", "BlinkGC.AtomicPhase", "V8.GC_MC_BACKGROUND_MARKING", "ThreadState::performIdleLazySweep"]],
  ["script", ["FunctionCall", "EvaluateScript", "v8.callFunction", "v8.run", "TimerFire", "FireAnimationFrame", "EventDispatch", "RunMicrotasks", "v8.compile", "V8.Execute"]],
];

export function parseTrace(buffer) {
  const parsed = JSON.parse(buffer.toString("utf8"));
  return Array.isArray(parsed) ? parsed : parsed.traceEvents ?? [];
}

// { start, end, pid, tid } of a round from its marks, or null.
export function roundWindow(events, name) {
  const start = events.find((e) => e.name === `qvb-start-${name}` && e.ph !== "e" && e.ph !== "E");
  const end = events.find((e) => e.name === `qvb-end-${name}` && e.ph !== "e" && e.ph !== "E");
  if (!start || !end) return null;
  return { start: start.ts, end: end.ts, pid: start.pid, tid: start.tid };
}

function tasksIn(events, window) {
  return events.filter(
    (e) => e.ph === "X" && TASK_NAMES.has(e.name) && e.pid === window.pid && e.tid === window.tid && e.ts + e.dur > window.start && e.ts < window.end,
  );
}

// The longest main-thread tasks of a round, in ms of wall time and of the
// thread's own CPU time (which a loaded machine inflates far less): those
// that end before the page time `splitAt` (entering the view, before the
// answer is there) and the rest (drawing; the task that delivers the answer
// belongs here). markAt: the page time of the round's start mark. Null
// without the round's marks.
export function longestTasks(events, name, markAt, splitAt) {
  const window = roundWindow(events, name);
  if (!window) return null;
  const split = markAt === null || splitAt === null ? window.start : window.start + (splitAt - markAt) * 1000;
  const longest = { entering: null, drawing: null };
  for (const task of tasksIn(events, window)) {
    const side = task.ts + task.dur <= split ? "entering" : "drawing";
    if (!longest[side] || task.dur > longest[side].dur) longest[side] = task;
  }
  const figures = (task) => ({ wall: (task?.dur ?? 0) / 1000, cpu: (task?.tdur ?? task?.dur ?? 0) / 1000 });
  return { entering: figures(longest.entering), drawing: figures(longest.drawing) };
}

// Main-thread CPU time (ms) spent between two page times of a round
// (performance.now() values), given the page time of its start mark; tasks
// that straddle an end count in proportion.
export function cpuBetween(events, name, markAt, from, to) {
  const window = roundWindow(events, name);
  if (!window || markAt === null || from === null || to === null) return null;
  const start = window.start + (from - markAt) * 1000;
  const end = window.start + (to - markAt) * 1000;
  let cpu = 0;
  for (const task of tasksIn(events, { ...window, start, end })) {
    const overlap = Math.min(end, task.ts + task.dur) - Math.max(start, task.ts);
    cpu += ((task.tdur ?? task.dur) * Math.max(0, overlap)) / Math.max(1, task.dur);
  }
  return cpu / 1000;
}

// Self time (ms) per group of timeline events inside the round's tasks, with
// the longest task split the same way.
export function breakdown(events, name) {
  const window = roundWindow(events, name);
  if (!window) return null;
  const tasks = tasksIn(events, window);
  const thread = events.filter((e) => e.ph === "X" && e.pid === window.pid && e.tid === window.tid && !TASK_NAMES.has(e.name));
  const groupOf = new Map(GROUPS.flatMap(([group, names]) => names.map((n) => [n, group])));
  const total = new Map();
  const inLongest = new Map();
  const longest = tasks.reduce((a, b) => (b.dur > (a?.dur ?? -1) ? b : a), null);
  for (const task of tasks) {
    const inside = thread
      .filter((e) => e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur)
      .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    // Self time: each event's duration less that of the events it encloses.
    const stack = [];
    const self = new Map();
    for (const event of inside) {
      while (stack.length && event.ts >= stack.at(-1).ts + stack.at(-1).dur) stack.pop();
      const parent = stack.at(-1);
      if (parent) self.set(parent, (self.get(parent) ?? parent.dur) - event.dur);
      self.set(event, event.dur);
      stack.push(event);
    }
    let accounted = 0;
    for (const [event, time] of self) {
      const group = groupOf.get(event.name) ?? "other";
      total.set(group, (total.get(group) ?? 0) + time / 1000);
      if (task === longest) inLongest.set(group, (inLongest.get(group) ?? 0) + time / 1000);
      accounted += time;
    }
    const idle = (task.dur - accounted) / 1000;
    total.set("other", (total.get("other") ?? 0) + idle);
    if (task === longest) inLongest.set("other", (inLongest.get("other") ?? 0) + idle);
  }
  return { total, longest: inLongest, longestMs: (longest?.dur ?? 0) / 1000 };
}

// Self time (ms, summed over the given trace windows) of the page's script
// functions in a CPU profile of the developer tools protocol, whose clock is
// the trace's; the `top` largest, as [name, ms].
export function functionTimes(profile, windows, top = 12) {
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  let at = profile.startTime;
  for (let i = 0; i < profile.samples.length; i++) {
    at += profile.timeDeltas[i];
    const next = profile.timeDeltas[i + 1] ?? 0;
    if (!windows.some((w) => at >= w.start && at <= w.end)) continue;
    const frame = nodes.get(profile.samples[i])?.callFrame;
    if (!frame) continue;
    const file = frame.url ? frame.url.split("/").pop() : "";
    const name = file ? `${frame.functionName || "(anonymous)"} ${file}:${frame.lineNumber + 1}` : frame.functionName;
    self.set(name, (self.get(name) ?? 0) + next / 1000);
  }
  return [...self].filter(([name]) => name !== "(idle)").sort((a, b) => b[1] - a[1]).slice(0, top);
}
