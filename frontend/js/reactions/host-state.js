// host-state: how a host state event ("media", "volume", "sys", ...) becomes
// runtime state: the payload is stored in `state` and mirrored on the bus
// under the event's name, for the panels. Emits those names; hears nothing.

import { bus, state } from "../store.js";

// Stores and mirrors a state event; answers the previous value.
export function keep(name, field, payload) {
  const prev = state[field];
  state[field] = payload;
  bus.emit(name, payload);
  return prev;
}

// The first payload of a state event after a (re)load is the host's replay of
// what it already knew, not news: a gate answers true for that one only.
export function replayGate() {
  let seen = false;
  return () => {
    const first = !seen;
    seen = true;
    return first;
  };
}
