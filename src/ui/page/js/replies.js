// A reply belongs to what asked for it. Every view decides with these whether
// an answer or a completion may still touch the screen:
//   - `newest()`: of the requests of one kind, only the newest may draw;
//   - `session()`: a form, dialog or run that opens and closes; a completion
//     touches only the session that started it;
//   - `unchanged(read)`: what is shown (the period, the selected client) must be
//     what it was when the request left;
//   - `choice()`: what the user has picked (a client); a list that drops the
//     pick from view does not pick anything else, so it keeps the claim.
// Each gives claims: `claim.current` is true while the claim still holds.
// `newest().begin(...others)` and `session().claim(...others)` also hold only
// while the other claims hold, so one check covers every owner.
//
// What the user did outranks what a reply brings:
//   - `fillFields()`: a field the user changed after a load left keeps the
//     user's value when the load answers; `itemEdits()` does the same for the
//     items of a long list, whose rows are not all drawn;
//   - a long action (a save, a backup run) is newer than every load answered
//     before it ended: it begins its `newest()` claim when its answer comes,
//     not when it leaves, so it draws and loads still on their way do not.

import { onShellReset } from "./registry.js";

// A new sign-in: no request from before it may draw.
const everyKind = [];
onShellReset(() => {
  for (const kind of everyKind) kind.drop();
});

function claimOf(holds, others) {
  return {
    get current() {
      return holds() && others.every((other) => other.current);
    },
  };
}

export function newest() {
  let serial = 0;
  const kind = {
    // A new request of this kind: every earlier claim stops holding.
    begin(...others) {
      const mine = ++serial;
      return claimOf(() => mine === serial, others);
    },
    // The claim of the newest request so far, without starting one: it
    // holds until a newer request begins.
    claim(...others) {
      const mine = serial;
      return claimOf(() => mine === serial, others);
    },
    // No request of this kind may draw any more (the view was reset).
    drop() {
      serial++;
    },
  };
  everyKind.push(kind);
  return kind;
}

export function session() {
  let serial = 0;
  let openings = 0;
  let open = false;
  return {
    // Starts a new session and answers its claim; the previous one ends.
    open(...others) {
      serial++;
      openings++;
      open = true;
      return this.claim(...others);
    },
    close() {
      serial++;
      open = false;
    },
    get isOpen() {
      return open;
    },
    // The claim of the session open now (one that never holds if none is).
    claim(...others) {
      const mine = serial;
      const wasOpen = open;
      return claimOf(() => wasOpen && mine === serial, others);
    },
    // Holds until a newer session opens; closing this one does not end it.
    // An outcome whose session was closed may still be told elsewhere (a
    // toast) as long as no newer session could mistake it for its own.
    untilNewer(...others) {
      const mine = openings;
      return claimOf(() => mine === openings, others);
    },
  };
}

// Holds while `read()` answers what it answered now; values compare by
// their JSON form, so periods given as {year, month} compare by content.
export function unchanged(read) {
  const key = (value) => JSON.stringify(value ?? null);
  const then = key(read());
  return claimOf(() => key(read()) === then, []);
}

// The user's pick of one value among many. `set(value)` records every change
// (null: nothing shown, as when a reload leaves the pick out); the claim of
// `claim()` stops holding once another value is set, and holds again while
// the value it was taken for is the one set.
export function choice() {
  let serial = 0;
  let value = null;
  return {
    set(next) {
      if (next !== null && next !== value) serial++;
      value = next;
    },
    claim() {
      const mine = serial;
      const then = value;
      return claimOf(() => serial === mine || value === then, []);
    },
  };
}

// A claim that holds as long as all the given ones do.
export function all(...claims) {
  return claimOf(() => true, claims);
}

// The user's changes: every input or change event marks its field. The
// page's own writes fire none, so they never count as the user's.
let editSerial = 0;
const editedAt = new WeakMap();

function markEdited(field) {
  editedAt.set(field, ++editSerial);
}

for (const type of ["input", "change"]) {
  document.addEventListener(type, (event) => markEdited(event.target), true);
}

// A value the page puts in a field on the user's behalf (a folder chosen in
// the system's dialog) counts as the user's change.
export function userChanged(field) {
  if (field) markEdited(field);
}

// Begun when a load (or an action whose answer fills a form) leaves: when
// it answers, a field the user changed since keeps the user's value.
export function fillFields() {
  const since = editSerial;
  const changed = (field) => (editedAt.get(field) ?? 0) > since;
  return {
    since,
    changed,
    value(field, value) {
      if (field && !changed(field)) field.value = value;
    },
    checked(field, checked) {
      if (field && !changed(field)) field.checked = checked;
    },
  };
}

// The user's changes to the items of a long list (a tick per client), by
// key: a long list draws only the rows near the screen, so what the user
// changed there lives here, not in its fields. Like a changed field, an item
// changed after a fill began keeps the user's value when the fill answers.
export function itemEdits() {
  const edits = new Map();
  return {
    note(key, value) {
      edits.set(key, { value, at: ++editSerial });
    },
    // key → value of the items changed since `fill` (of fillFields) began.
    since(fill) {
      const changed = new Map();
      for (const [key, { value, at }] of edits) if (at > fill.since) changed.set(key, value);
      return changed;
    },
    clear() {
      edits.clear();
    },
  };
}
