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
  let open = false;
  return {
    // Starts a new session and answers its claim; the previous one ends.
    open(...others) {
      serial++;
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
