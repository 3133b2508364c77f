// Known servers: normalising, merging, storing and choosing, and the
// protocol and version test of a server against this client.
import { CLIENT_PROTOCOL_VERSION, state } from "./state.js";
import { readItem, removeItem, STORAGE_KEYS, writeItem } from "./storage.js";

const ENTRY_KEYS = ["server_name", "api_port", "host", "protocol_version", "backend_version"];

export function identityKey(entry) {
  return `${entry.host || entry.server_name}:${entry.api_port}`;
}

export function normaliseServer(record) {
  if (!record || typeof record !== "object") return null;
  if (typeof record.server_name !== "string" || record.server_name === "") return null;
  const port = Number(record.api_port);
  if (!port) return null;
  return {
    ...record,
    host: record.host || record.ip || record.server_name,
    api_port: port,
    backend_version: typeof record.backend_version === "string" ? record.backend_version : "",
  };
}

// Later records win; each server keeps the place of its first appearance.
// Two backends on one host are one entry.
export function mergeServers(...lists) {
  const result = [];
  for (const list of lists) {
    if (!Array.isArray(list)) continue;
    for (const record of list) {
      const entry = normaliseServer(record);
      if (!entry) continue;
      const at = result.findIndex(
        (known) =>
          known.host === entry.host ||
          (known.server_name === entry.server_name && known.api_port === entry.api_port),
      );
      if (at >= 0) result[at] = { ...result[at], ...entry };
      else result.push(entry);
    }
  }
  return result;
}

function parseStored(key) {
  const text = readItem(key);
  if (text === null) return { value: undefined };
  try {
    return { value: JSON.parse(text) };
  } catch {
    return { broken: true };
  }
}

function pickEntryKeys(element) {
  const picked = {};
  for (const key of ENTRY_KEYS) if (key in element) picked[key] = element[key];
  return picked;
}

export function readConnectionRecord() {
  const stored = parseStored(STORAGE_KEYS.connection);
  return stored.value && typeof stored.value === "object" ? stored.value : null;
}

export function loadSavedServers() {
  let saved = [];
  const servers = parseStored(STORAGE_KEYS.servers);
  if (servers.broken) {
    removeItem(STORAGE_KEYS.servers);
  } else if (Array.isArray(servers.value)) {
    if (servers.value.some((element) => element === null)) removeItem(STORAGE_KEYS.servers);
    else saved = servers.value.map((element) => (typeof element === "object" ? pickEntryKeys(element) : {}));
  }

  const last = [];
  const connection = parseStored(STORAGE_KEYS.connection);
  if (connection.broken) {
    removeItem(STORAGE_KEYS.connection);
  } else if (connection.value && connection.value.serverName && connection.value.apiPort) {
    const record = connection.value;
    last.push({
      server_name: record.serverName,
      api_port: Number(record.apiPort),
      host: record.ipFallback || record.serverName,
      protocol_version: CLIENT_PROTOCOL_VERSION,
      backend_version: "",
    });
  }
  return mergeServers(saved, last);
}

export function saveServers() {
  const entries = state.knownServers.map((entry) => ({
    server_name: entry.server_name,
    api_port: entry.api_port,
    host: entry.host,
    protocol_version: entry.protocol_version ?? 0,
    backend_version: entry.backend_version ?? "",
  }));
  writeItem(STORAGE_KEYS.servers, JSON.stringify(entries));
}

export function connectionRecordOf(entry) {
  return {
    serverName: entry.server_name,
    ipFallback: entry.host || entry.server_name,
    apiPort: entry.api_port,
  };
}

export function writeConnectionRecord(record) {
  writeItem(
    STORAGE_KEYS.connection,
    JSON.stringify({ serverName: record.serverName, ipFallback: record.ipFallback, apiPort: record.apiPort }),
  );
}

export function preferredServer(list) {
  if (!list.length) return null;
  const last = readConnectionRecord();
  if (last) {
    const match = list.find(
      (entry) =>
        (last.ipFallback !== undefined && (entry.host || entry.server_name) === last.ipFallback) ||
        (last.serverName !== undefined && entry.server_name === last.serverName),
    );
    if (match) return match;
  }
  return list.find((entry) => identityKey(entry) === state.selectedServerKey) ?? list[0];
}

function leadingNumber(piece) {
  const digits = /^[0-9]+/.exec(piece ?? "");
  return digits ? Number(digits[0]) : 0;
}

export function compareVersions(a, b) {
  const left = String(a ?? "").split(".");
  const right = String(b ?? "").split(".");
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    const diff = leadingNumber(left[i]) - leadingNumber(right[i]);
    if (diff !== 0) return diff;
  }
  return 0;
}

export function checkCompatibility(record) {
  const protocol = Number(record?.protocol_version) || 0;
  if (protocol !== 0 && protocol !== CLIENT_PROTOCOL_VERSION) {
    return {
      compatible: false,
      message: `El servidor requiere el protocolo ${protocol}, pero este cliente utiliza el protocolo ${CLIENT_PROTOCOL_VERSION}. Actualiza Quelvar para continuar.`,
    };
  }
  const backend = String(record?.backend_version ?? "").trim();
  if (state.clientVersion !== "" && backend !== "" && compareVersions(state.clientVersion, backend) < 0) {
    return {
      compatible: false,
      message: `El backend del servidor es ${backend} y este cliente es ${state.clientVersion}. Actualiza el cliente antes de conectarte.`,
    };
  }
  return { compatible: true, message: "" };
}

// Copies a health answer into the known server it belongs to.
export function recordHealth(connection, health) {
  const key = `${connection.host}:${connection.connection.apiPort}`;
  const entry = state.knownServers.find((known) => identityKey(known) === key);
  if (entry && health && typeof health === "object") {
    if (Number(health.protocol_version)) entry.protocol_version = health.protocol_version;
    const answered = typeof health.backend_version === "string" ? health.backend_version : "";
    entry.backend_version = answered || entry.backend_version || "";
    if (health.server_name) entry.server_name = health.server_name;
  }
  saveServers();
}
