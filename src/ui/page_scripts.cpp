#include "ui/page_scripts.hpp"

namespace quelvar::ui {
namespace {

// A call travels as the event "quelvar-invoke" with the text
// "{id} {command as JSON}\n{arguments as JSON}"; its answer as "quelvar-reply"
// with "{id} {reply}", the reply being "1" and the JSON value or "0" and the
// error text. Texts, not objects, so that nothing is copied between the worlds.
// The private half cancels each call event it takes up, which tells the page's
// half that a bridge is there at all.

// What the page's half uses is taken before any page script runs, so later
// changes to the page's globals cannot turn its calls elsewhere.
constexpr std::string_view kPageHalf = R"JS((() => {
  "use strict";
  const listen = window.addEventListener.bind(window);
  const dispatch = window.dispatchEvent.bind(window);
  const Custom = window.CustomEvent;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const reject = Promise.reject.bind(Promise);
  const pending = Object.create(null);
  let next = 0;

  listen("quelvar-reply", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const space = detail.indexOf(" ");
    if (space < 0) return;
    const id = detail.slice(0, space);
    const waiter = pending[id];
    if (!waiter) return;
    delete pending[id];
    const reply = detail.slice(space + 1);
    if (reply[0] === "1") {
      let value;
      try {
        value = parse(reply.slice(1));
      } catch (err) {
        waiter.reject(err);
        return;
      }
      waiter.resolve(value);
    } else if (reply[0] === "0") {
      waiter.reject(reply.slice(1));
    } else {
      waiter.reject("Respuesta no válida del programa");
    }
  });

  function invoke(cmd, args) {
    let detail;
    let id;
    try {
      let text = args === undefined ? "{}" : stringify(args);
      if (text === undefined) text = "{}";
      id = String(++next);
      detail = id + " " + stringify(String(cmd)) + "\n" + text;
    } catch (err) {
      return reject(err);
    }
    return new Promise((resolve, fail) => {
      pending[id] = { resolve, reject: fail };
      const taken = !dispatch(new Custom("quelvar-invoke", { detail, cancelable: true }));
      if (!taken) {
        delete pending[id];
        fail("El puente con el programa no está disponible");
      }
    });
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
  if (!handlers || !handlers.quelvar || !handlers.quelvar_opener) return;
  const key = "@KEY@";

  const answer = (id, reply) =>
    window.dispatchEvent(new CustomEvent("quelvar-reply", { detail: id + " " + reply }));

  window.addEventListener("quelvar-invoke", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const space = detail.indexOf(" ");
    const newline = detail.indexOf("\n");
    if (space < 0 || newline < space) return;
    let cmd;
    try {
      cmd = JSON.parse(detail.slice(space + 1, newline));
    } catch {
      return;
    }
    if (typeof cmd !== "string") return;
    const id = detail.slice(0, space);
    event.preventDefault();
    handlers.quelvar.postMessage({ key, cmd, args: detail.slice(newline + 1) }).then(
      (reply) => answer(id, typeof reply === "string" ? reply : ""),
      () => answer(id, "0No se pudo comunicar con el programa"),
    );
  });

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
    handlers.quelvar_opener.postMessage({ key, url: url.href }).catch(() => {});
  });
})();
)JS";

}  // namespace

std::string page_bridge_script() { return std::string(kPageHalf); }

std::string private_bridge_script(std::string_view invoke_key) {
    std::string out(kPrivateHalf);
    constexpr std::string_view marker = "@KEY@";
    const size_t at = out.find(marker);
    out.replace(at, marker.size(), invoke_key);
    return out;
}

}  // namespace quelvar::ui
