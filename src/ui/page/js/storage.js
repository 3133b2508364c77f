// Local storage can refuse (quota, disabled storage); callers decide what a
// refusal means, so these never throw.
export const STORAGE_KEYS = Object.freeze({
  connection: "quelvar.connection",
  servers: "quelvar.servers",
  customLogo: "quelvar.custom-logo",
  theme: "quelvar-theme",
});

export function readItem(key) {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeItem(key, value) {
  try {
    globalThis.localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeItem(key) {
  try {
    globalThis.localStorage.removeItem(key);
  } catch {
    // nothing stored that could be removed
  }
}
