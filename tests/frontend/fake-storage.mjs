// A stand-in for the page's localStorage in node, with failure injection, and
// a loader that evaluates a front-end module afresh over it (a module's load
// step, such as reading the settings, runs again for each call).

export class FakeStorage {
  constructor(entries = {}) {
    this.map = new Map(Object.entries(entries));
    this.failWrites = false; // setItem throws, as a full storage does
    this.failReads = false;
    this.writes = [];
  }
  getItem(key) {
    if (this.failReads) throw new Error("SecurityError");
    return this.map.has(key) ? this.map.get(key) : null;
  }
  setItem(key, value) {
    if (this.failWrites) throw new Error("QuotaExceededError");
    this.writes.push(key);
    this.map.set(key, String(value));
  }
  removeItem(key) {
    this.map.delete(key);
  }
  json(key) {
    return JSON.parse(this.map.get(key));
  }
}

let fresh = 0;

// Installs `storage` as globalThis.localStorage (a function: the property getter
// itself, to model storage the browser refuses) and loads the module anew.
export async function loadFresh(modulePath, storage) {
  const desc = typeof storage === "function" ? { get: storage, configurable: true } : { value: storage, configurable: true, writable: true };
  Object.defineProperty(globalThis, "localStorage", desc);
  const url = new URL(modulePath, import.meta.url);
  url.search = `?fresh=${++fresh}`;
  return import(url.href);
}
