// Asks a window to close the way a window manager's close button does: a
// WM_DELETE_WINDOW client message. Spoken in raw X11 protocol, since the
// virtual display has no window manager and xdotool can only destroy windows.
import net from "node:net";

function openSocket(path) {
  return new Promise((resolve, reject) => {
    const socket = net.createConnection({ path });
    socket.once("error", reject);
    socket.once("connect", () => {
      socket.removeListener("error", reject);
      resolve(socket);
    });
  });
}

async function connect(display) {
  const m = /^:(\d+)/.exec(display ?? "");
  if (!m) throw new Error(`unsupported DISPLAY ${display}`);
  const path = `/tmp/.X11-unix/X${m[1]}`;
  // The abstract socket first, where Node can reach it (its connect cuts the
  // name on some versions), then the file, which run.sh keeps private to the
  // sandbox where it can.
  const socket = await openSocket(`\0${path}`).catch(() => openSocket(path));
  let buffered = Buffer.alloc(0);
  const waiters = [];
  const pump = () => {
    while (waiters.length && buffered.length >= waiters[0].size(buffered)) {
      const w = waiters.shift();
      const n = w.size(buffered);
      const chunk = buffered.subarray(0, n);
      buffered = buffered.subarray(n);
      w.resolve(chunk);
    }
  };
  socket.on("data", (d) => {
    buffered = Buffer.concat([buffered, d]);
    pump();
  });
  const read = (size) =>
    new Promise((resolve, reject) => {
      waiters.push({ size: typeof size === "function" ? size : () => size, resolve });
      socket.once("error", reject);
      pump();
    });
  return { socket, read };
}

function pad4(n) {
  return (4 - (n % 4)) % 4;
}

async function internAtom(x, name) {
  const bytes = Buffer.from(name, "latin1");
  const req = Buffer.alloc(8 + bytes.length + pad4(bytes.length));
  req.writeUInt8(16, 0);  // InternAtom
  req.writeUInt8(0, 1);   // only-if-exists: no
  req.writeUInt16LE(req.length / 4, 2);
  req.writeUInt16LE(bytes.length, 4);
  bytes.copy(req, 8);
  x.socket.write(req);
  const reply = await x.read(32);
  if (reply[0] !== 1) throw new Error(`InternAtom ${name} failed with code ${reply[1]}`);
  return reply.readUInt32LE(8);
}

export async function requestClose(windowId, display = process.env.DISPLAY) {
  const x = await connect(display);
  try {
    const setup = Buffer.alloc(12);
    setup.write("l", 0, "latin1");  // little-endian
    setup.writeUInt16LE(11, 2);
    setup.writeUInt16LE(0, 4);
    x.socket.write(setup);
    const head = await x.read(8);
    if (head[0] !== 1) throw new Error("the X server refused the connection");
    await x.read(head.readUInt16LE(6) * 4);

    const protocols = await internAtom(x, "WM_PROTOCOLS");
    const deleteWindow = await internAtom(x, "WM_DELETE_WINDOW");
    const req = Buffer.alloc(44);
    req.writeUInt8(25, 0);  // SendEvent, propagate no
    req.writeUInt16LE(11, 2);
    req.writeUInt32LE(Number(windowId), 4);
    req.writeUInt32LE(0, 8);  // no event mask: delivered to the window's owner
    req.writeUInt8(33, 12);   // ClientMessage
    req.writeUInt8(32, 13);   // format
    req.writeUInt32LE(Number(windowId), 16);
    req.writeUInt32LE(protocols, 20);
    req.writeUInt32LE(deleteWindow, 24);
    req.writeUInt32LE(0, 28);  // CurrentTime
    x.socket.write(req);
    // A round trip makes sure the event was sent before we hang up.
    const sync = Buffer.alloc(4);
    sync.writeUInt8(43, 0);  // GetInputFocus
    sync.writeUInt16LE(1, 2);
    x.socket.write(sync);
    const reply = await x.read(32);
    if (reply[0] === 0) throw new Error(`SendEvent failed with X error ${reply[1]}`);
  } finally {
    x.socket.destroy();
  }
}
