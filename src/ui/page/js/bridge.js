// Every native call goes through here. The desktop shell installs the bridge
// global before this module is evaluated; `invoke` is taken once, at load.
const core = globalThis.__QUELVAR__?.core;
const nativeInvoke = typeof core?.invoke === "function" ? core.invoke : null;

export const BRIDGE_MISSING_MESSAGE =
  "No se encontró el enlace con la aplicación de escritorio; abre Quelvar desde su programa.";

// Resolves with the command's reply; rejects with the native Spanish text
// (a bare string) or, when the page itself cannot call, with an Error.
export function invoke(name, args) {
  if (!nativeInvoke) return Promise.reject(new Error(BRIDGE_MISSING_MESSAGE));
  try {
    return Promise.resolve(args === undefined ? nativeInvoke.call(core, name) : nativeInvoke.call(core, name, args));
  } catch (err) {
    return Promise.reject(err);
  }
}
