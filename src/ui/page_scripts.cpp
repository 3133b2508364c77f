#include "ui/page_scripts.hpp"

namespace quelvar::ui {
namespace {

// "@KEY@" is replaced by the invoke key. The handler functions are taken
// before any page script runs, so later changes to the page's globals cannot
// intercept calls or read the key.
constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.quelvar || !handlers.quelvar_opener) return;
  const key = "@KEY@";
  const invokeHandler = handlers.quelvar;
  const openerHandler = handlers.quelvar_opener;
  const postInvoke = invokeHandler.postMessage.bind(invokeHandler);
  const postOpen = openerHandler.postMessage.bind(openerHandler);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const reject = Promise.reject.bind(Promise);

  function invoke(cmd, args) {
    let message;
    try {
      let text = args === undefined ? "{}" : stringify(args);
      if (text === undefined) text = "{}";
      message = { key, cmd: String(cmd), args: text };
    } catch (err) {
      return reject(err);
    }
    return postInvoke(message).then((reply) => {
      if (typeof reply !== "string" || reply.length === 0) throw "invalid reply from the shell";
      if (reply[0] === "1") return parse(reply.slice(1));
      throw reply.slice(1);
    });
  }

  Object.defineProperty(window, "__QUELVAR__", {
    value: Object.freeze({ core: Object.freeze({ invoke }) }),
    enumerable: false,
    configurable: false,
    writable: false,
  });

  const OPENED_SCHEMES = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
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
    postOpen({ key, url: url.href }).catch(() => {});
  });
})();
)JS";

}  // namespace

std::string page_scripts(std::string_view invoke_key) {
    std::string out(kTemplate);
    constexpr std::string_view marker = "@KEY@";
    const size_t at = out.find(marker);
    out.replace(at, marker.size(), invoke_key);
    return out;
}

}  // namespace quelvar::ui
