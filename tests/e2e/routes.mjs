// Backend replies used by the end-to-end tests.
export const SERVER_NAME = "Servidor de pruebas";

export function health(port) {
  return {
    status: "ok",
    service: "quelvar-backend",
    protocol_version: 1,
    backend_version: "1.0.0",
    server_name: SERVER_NAME,
    api_port: port,
  };
}

export const ADMIN = { id: 1, username: "admin", role: "administrador", isMaster: true };

export function routes(port, { setupRequired, healthDelay = 0, statusDelay = 0 }) {
  return [
    { method: "GET", path: "/api/health", replies: [{ status: 200, json: health(port), delay_ms: healthDelay }] },
    { method: "GET", path: "/api/auth/status", replies: [{ status: 200, json: { setupRequired }, delay_ms: statusDelay }] },
    { method: "POST", path: "/api/auth/setup", replies: [{ status: 200, json: { token: "token-setup", user: ADMIN } }] },
    { method: "POST", path: "/api/auth/login", replies: [{ status: 200, json: { token: "token-login", user: ADMIN } }] },
    { method: "POST", path: "/api/auth/logout", replies: [{ status: 200, json: {} }] },
  ];
}
