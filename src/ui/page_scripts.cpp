#include "ui/page_scripts.hpp"

namespace quelvar::ui {
namespace {

// The two halves meet once, while the document starts: they share an event
// target of their own, no event on the window, so that page scripts neither
// hear a call or an answer nor answer in the shell's place.
//
// Over that target the page's half sends "post" events whose detail is
// { n, message } and the private half answers each with "answer" and
// { n, reply }: the message goes to the shell with the key added, and its
// reply comes back as the shell gave it. A call is the message { cmd, args }
// with the argument object as JSON text. A longer text, and each member that
// is a long array of bytes, first go in pieces of at most kBridgePieceBytes
// characters ({ upload, piece }, and { upload, member, piece } with the
// base64 text of a run of the member's bytes; the first piece of each also
// says the size of the whole), each answered with the
// upload's number (or, should the shell refuse a piece, with the call's
// answer), and the call then names that upload. An answer is "1" and the
// JSON value or "0" and the error text; a longer one, and every reply that is
// a byte array, comes as { ok, bytes, parts, size, count, more, piece }, its
// further pieces fetched with { next: more }: pieces of bytes in base64, the
// JSON parts of a reply (`parts`), or pieces of its text.

// Both halves run this before any page script, in either order: the half that
// runs second hands the first its own event target, which from then on
// carries calls and answers between the two and nothing else. A half that is
// paired listens no more, so no later script can pose as the other.
constexpr std::string_view kPairing = R"JS(
  const pair = (ready) => {
    const own = new EventTarget();
    const hear = (event) => {
      const other = event.relatedTarget;
      if (other === own || !(other instanceof EventTarget)) return;
      event.preventDefault();
      removeEventListener("quelvar-pair", hear, true);
      ready(other);
    };
    addEventListener("quelvar-pair", hear, true);
    if (!dispatchEvent(new FocusEvent("quelvar-pair", { relatedTarget: own, cancelable: true }))) {
      removeEventListener("quelvar-pair", hear, true);
      ready(own);
    }
  };
)JS";

// What the page's half uses is taken before any page script runs, so later
// changes to the page's globals cannot turn its calls elsewhere.
constexpr std::string_view kPageHalf = R"JS((() => {
  "use strict";
  const uncurry = (f) => Function.prototype.call.bind(f);
  const listen = uncurry(EventTarget.prototype.addEventListener);
  const dispatch = uncurry(EventTarget.prototype.dispatchEvent);
  const detailOf = uncurry(Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get);
  const Custom = CustomEvent;
  const Bytes = Uint8Array;
  const P = Promise;
  const reject = P.reject.bind(P);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const isArray = Array.isArray;
  const arrayFrom = Array.from;
  const entries = Object.entries;
  const create = Object.create;
  const hasOwn = uncurry(Object.prototype.hasOwnProperty);
  const PIECE = @PIECE@;
  // So many bytes make one piece of base64 text.
  const BYTES_PER_PIECE = (PIECE / 4) * 3;
  // An array of bytes at least this long goes as bytes rather than as text.
  const BYTES_FROM = 65536;
  // So many pieces of an answer are asked for ahead of the one awaited, so
  // that their trips overlap; the shell gives them in the order asked, a
  // few milliseconds' worth between two frames of the window.
  const AHEAD = 8;
  const toBase64 = Bytes.prototype.toBase64 && uncurry(Bytes.prototype.toBase64);
  const setFromBase64 = Bytes.prototype.setFromBase64 && uncurry(Bytes.prototype.setFromBase64);
  const atob = window.atob.bind(window);
  const now = performance.now.bind(performance);
  const frame = requestAnimationFrame.bind(window);
  const later = setTimeout.bind(window);
  const Channel = MessageChannel;
  const doc = document;
  const hidden = uncurry(Object.getOwnPropertyDescriptor(Document.prototype, "hidden").get);
  // The window paints only between the page's tasks. A long answer read in
  // one go, and drawn by its caller in the same breath, held it for a tenth
  // of a second and more; so its parts are read at most this many
  // milliseconds at a time, with a paint between, and it is handed over
  // after a paint.
  const SLICE = 16;
  const UNAVAILABLE = "El puente con el programa no está disponible";
  const INVALID = "Respuesta no válida del programa";
@PAIR@
  let pipe = null;
  let sent = 0;
  const waiting = create(null);
  pair((target) => {
    pipe = target;
    listen(pipe, "answer", (event) => {
      const detail = detailOf(event);
      if (!detail || typeof detail !== "object") return;
      const done = waiting[detail.n];
      if (!done) return;
      delete waiting[detail.n];
      done(detail.reply);
    });
  });

  // One message to the shell; resolves with its reply.
  const post = (message) =>
    new P((resolve, fail) => {
      if (!pipe) return fail(UNAVAILABLE);
      const n = ++sent;
      waiting[n] = resolve;
      dispatch(pipe, new Custom("post", { detail: { n, message } }));
    });

  // The value as bytes when it is a long array of whole numbers 0 to 255
  // (which the shell reads exactly as their JSON text); null otherwise.
  const asBytes = (value) => {
    if (!toBase64 || !isArray(value) || value.length < BYTES_FROM || typeof value.toJSON === "function") return null;
    const out = new Bytes(value.length);
    for (let i = 0; i < value.length; i++) {
      const v = value[i];
      if (typeof v !== "number" || !(v >= 0 && v <= 255) || v % 1 !== 0) return null;
      out[i] = v;
    }
    return out;
  };

  // The argument object's JSON text, less its members that go as bytes.
  const prepare = (args) => {
    const blobs = [];
    let value = args;
    if (args !== null && typeof args === "object" && !isArray(args) && typeof args.toJSON !== "function") {
      const members = entries(args);
      const rest = create(null);
      for (let i = 0; i < members.length; i++) {
        const bytes = asBytes(members[i][1]);
        if (bytes) blobs[blobs.length] = [members[i][0], bytes];
        else rest[members[i][0]] = members[i][1];
      }
      if (blobs.length) value = rest;
    }
    let text = args === undefined ? "{}" : stringify(value);
    if (text === undefined) text = "{}";
    return { text, blobs };
  };

  // Writes the bytes of a base64 text at the start of `into`; how many.
  const fromBase64 = (text, into) => {
    if (setFromBase64) return setFromBase64(into, text).written;
    const binary = atob(text);
    for (let i = 0; i < binary.length; i++) into[i] = binary.charCodeAt(i);
    return binary.length;
  };

  const nextTask = () =>
    new P((resolve) => {
      const channel = new Channel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    });

  // In a task after the window's next paint. A window that is not drawn
  // (hidden) paints nothing: a task of its own then, or after a while if it
  // hides meanwhile.
  const afterPaint = () => {
    if (hidden(doc)) return nextTask();
    return new P((resolve) => {
      let gone = false;
      const go = () => {
        if (gone) return;
        gone = true;
        nextTask().then(resolve);
      };
      frame(go);
      later(go, 100);
    });
  };

  // The pieces after an answer's first, asked for AHEAD of the one awaited.
  const piecesAfter = (reply) => {
    const asked = [];
    let next = 1;
    return async (i) => {
      while (next < reply.count && next < i + AHEAD) asked[next++] = post({ next: reply.more });
      const piece = await asked[i];
      asked[i] = undefined;
      if (typeof piece !== "string") throw INVALID;
      return piece;
    };
  };

  // Appends a part's items to the array its path leads to in `root`.
  const graft = (root, part) => {
    if (!isArray(part) || part.length !== 2 || !isArray(part[0]) || !isArray(part[1])) throw INVALID;
    const path = part[0];
    let at = root;
    for (let i = 0; i < path.length; i++) {
      if (at === null || typeof at !== "object" || !hasOwn(at, path[i])) throw INVALID;
      at = at[path[i]];
    }
    if (!isArray(at)) throw INVALID;
    const items = part[1];
    for (let i = 0; i < items.length; i++) at[at.length] = items[i];
  };

  const settle = async (reply) => {
    if (typeof reply === "string") {
      if (reply[0] === "1") return parse(reply.slice(1));
      if (reply[0] === "0") throw reply.slice(1);
      throw INVALID;
    }
    if (!reply || typeof reply !== "object" || !(reply.count >= 1) || typeof reply.piece !== "string") throw INVALID;
    const piece = piecesAfter(reply);
    if (reply.bytes) {
      const all = new Bytes(reply.size);
      let at = fromBase64(reply.piece, all);
      for (let i = 1; i < reply.count; i++) at += fromBase64(await piece(i), all.subarray(at));
      if (at !== all.length) throw INVALID;
      return arrayFrom(all);
    }
    // A reply in parts is parsed a part at a time, as each comes.
    if (reply.parts && reply.ok) {
      const begun = now();
      const root = parse(reply.piece);
      let busy = now() - begun;
      for (let i = 1; i < reply.count; i++) {
        const text = await piece(i);
        if (busy > SLICE) {
          await afterPaint();
          busy = 0;
        }
        const start = now();
        graft(root, parse(text));
        busy += now() - start;
      }
      await afterPaint();
      return root;
    }
    let text = reply.piece;
    for (let i = 1; i < reply.count; i++) text += await piece(i);
    if (reply.ok) return parse(text);
    throw text;
  };

  const run = async (cmd, text, blobs) => {
    let upload = 0;
    let at = 0;
    // Each piece sent answers with the upload's number, or with the call's
    // answer when the shell refuses it.
    const send = async (message) => {
      message.upload = upload;
      const reply = await post(message);
      if (typeof reply !== "number") return settle(reply);
      upload = reply;
      return undefined;
    };
    while (text.length - at > PIECE) {
      let end = at + PIECE;
      const last = text.charCodeAt(end - 1);
      if (last >= 0xd800 && last <= 0xdbff) end--;  // a surrogate pair stays whole
      const refused = await send({ piece: text.slice(at, end), size: at === 0 ? text.length : undefined });
      if (refused !== undefined) return refused;
      at = end;
    }
    for (let b = 0; b < blobs.length; b++) {
      const bytes = blobs[b][1];
      for (let from = 0; from < bytes.length; from += BYTES_PER_PIECE) {
        const piece = toBase64(bytes.subarray(from, from + BYTES_PER_PIECE));
        const refused = await send({ member: blobs[b][0], piece, size: from === 0 ? bytes.length : undefined });
        if (refused !== undefined) return refused;
      }
    }
    return settle(await post({ upload, cmd, args: text.slice(at) }));
  };

  function invoke(cmd, args) {
    try {
      const call = prepare(args);
      return run(String(cmd), call.text, call.blobs);
    } catch (err) {
      return reject(err);
    }
  }

  Object.defineProperty(window, "__QUELVAR__", {
    value: Object.freeze({ core: Object.freeze({ invoke }) }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)JS";

// "@KEY@" is replaced by the invoke key.
constexpr std::string_view kPrivateHalf = R"JS((() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const bridge = handlers && handlers.quelvar;
  const opener = handlers && handlers.quelvar_opener;
  const key = "@KEY@";
@PAIR@
  // Only these members of the page half's message reach the shell, beside the key.
  const TYPES = {
    cmd: "string", args: "string", member: "string", piece: "string", size: "number", upload: "number", next: "number",
  };
  const forward = (message) => {
    const out = { key };
    if (!message || typeof message !== "object") return out;
    for (const name of Object.keys(TYPES)) {
      if (typeof message[name] === TYPES[name]) out[name] = message[name];
    }
    return out;
  };

  pair((pipe) => {
    pipe.addEventListener("post", (event) => {
      const detail = event.detail;
      if (!detail || typeof detail !== "object") return;
      const answer = (reply) => pipe.dispatchEvent(new CustomEvent("answer", { detail: { n: detail.n, reply } }));
      if (!bridge) return answer("0El puente con el programa no está disponible");
      bridge.postMessage(forward(detail.message)).then(answer, () => answer("0No se pudo comunicar con el programa"));
    });
  });
  // Whatever an earlier page left half sent or half fetched is dropped.
  if (bridge) bridge.postMessage({ key, reset: true }).catch(() => {});
  if (!opener) return;

  // Only clicks the user made: a page script's synthetic click opens nothing.
  const OPENED_SCHEMES = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
    if (!event.isTrusted) return;
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const path = typeof event.composedPath === "function" ? event.composedPath() : [event.target];
    const link = path.find((node) => node instanceof Element && (node.localName === "a" || node.localName === "area"));
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!OPENED_SCHEMES.includes(url.protocol)) return;
    event.preventDefault();
    opener.postMessage({ key, url: url.href }).catch(() => {});
  });
})();
)JS";

void replace(std::string& text, std::string_view marker, std::string_view by) {
    text.replace(text.find(marker), marker.size(), by);
}

std::string with_pairing(std::string_view half) {
    std::string out(half);
    replace(out, "@PAIR@", kPairing);
    return out;
}

}  // namespace

std::string page_bridge_script() {
    std::string out = with_pairing(kPageHalf);
    replace(out, "@PIECE@", std::to_string(kBridgePieceBytes));
    return out;
}

std::string private_bridge_script(std::string_view invoke_key) {
    std::string out = with_pairing(kPrivateHalf);
    replace(out, "@KEY@", invoke_key);
    return out;
}

}  // namespace quelvar::ui
