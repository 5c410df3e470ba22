import { test, describe, mock } from "node:test";
import assert from "node:assert/strict";
import { FakeStorage, loadFresh } from "./fake-storage.mjs";

const STORE = "../../frontend/js/store.js";

async function storeWith(entries = {}) {
  const storage = new FakeStorage(entries);
  const store = await loadFresh(STORE, storage);
  return { store, storage };
}

const stored = (settings) => ({ "zarvel.settings": JSON.stringify(settings) });

describe("loading the settings", () => {
  test("nothing stored gives the defaults, written back at once", async () => {
    const { store, storage } = await storeWith();
    const { settings, DEFAULTS, DEFAULT_FEATURES } = store;
    assert.deepEqual(settings, { ...DEFAULTS, settingsVersion: 3, features: { ...DEFAULT_FEATURES } });
    assert.equal(settings.meetingMode, false);
    assert.deepEqual(storage.json("zarvel.settings"), settings);
  });

  test("defaults are copied, never shared by reference", async () => {
    const a = (await storeWith()).store;
    a.settings.stocks.push("XYZ");
    a.settings.liveWidgets.push({ name: "w" });
    a.settings.tabOrder.push("clip");
    const b = (await storeWith()).store;
    assert.equal(b.settings.stocks.includes("XYZ"), false);
    assert.deepEqual(b.settings.liveWidgets, []);
    assert.deepEqual(a.DEFAULTS.tabOrder, []);
    assert.notEqual(a.settings.features, a.DEFAULT_FEATURES);
    assert.throws(() => a.DEFAULTS.stocks.push("x")); // frozen: no module can change them
  });

  const migrations = [
    { name: "no version", given: { meetingMode: true, icsUrls: ["u"], agendaLeadMin: 5 }, meetingMode: false, gone: true },
    { name: "version 0", given: { settingsVersion: 0, meetingMode: true, icsUrls: [] }, meetingMode: false, gone: true },
    { name: "version 1", given: { settingsVersion: 1, meetingMode: true, agendaLeadMin: 5 }, meetingMode: false, gone: true },
    { name: "version 2", given: { settingsVersion: 2, meetingMode: true, icsUrls: ["u"] }, meetingMode: true, gone: false },
    { name: "a later version", given: { settingsVersion: 9, meetingMode: true }, meetingMode: true, gone: false },
  ];
  for (const m of migrations) {
    test(`migration: ${m.name}`, async () => {
      const { settings } = (await storeWith(stored(m.given))).store;
      assert.equal(settings.settingsVersion, 3);
      assert.equal(settings.meetingMode, m.meetingMode);
      if (m.gone) {
        assert.equal("icsUrls" in settings, false);
        assert.equal("agendaLeadMin" in settings, false);
      } else if ("icsUrls" in m.given) {
        assert.deepEqual(settings.icsUrls, m.given.icsUrls);
      }
    });
  }

  test("stored keys win, unknown keys are kept, features merge with their defaults", async () => {
    const { settings } = (await storeWith(stored({
      settingsVersion: 3, clock24: false, city: "Oslo", someFutureKey: 7,
      features: { calc: true, media: false, futureSwitch: true },
    }))).store;
    assert.equal(settings.clock24, false);
    assert.equal(settings.city, "Oslo");
    assert.equal(settings.someFutureKey, 7);
    assert.equal(settings.features.calc, true);
    assert.equal(settings.features.media, false);
    assert.equal(settings.features.futureSwitch, true);
    assert.equal(settings.features.lyrics, true); // missing from storage: default
  });

  test("a stored __proto__ key does not re-parent the settings", async () => {
    const { settings } = (await storeWith({ "zarvel.settings": '{"__proto__":{"clock24":false},"city":"Rome"}' })).store;
    assert.equal(Object.getPrototypeOf(settings), Object.prototype);
    assert.equal(settings.city, "Rome");
    assert.equal(settings.clock24, true);
  });
});

describe("whatever is in storage loads without throwing", () => {
  const cases = [
    ["invalid JSON", "{not json"],
    ["null", "null"],
    ["a list", "[1,2,3]"],
    ["a number", "42"],
    ["a string", '"text"'],
    ["features of the wrong type", '{"settingsVersion":3,"features":[true]}'],
    ["features null", '{"settingsVersion":3,"features":null}'],
  ];
  for (const [name, text] of cases) {
    test(name, async () => {
      const { store, storage } = await storeWith({ "zarvel.settings": text, "zarvel.notifications": text });
      assert.deepEqual(store.settings.features, { ...store.DEFAULT_FEATURES });
      assert.equal(store.settings.clock24, true);
      assert.ok(Array.isArray(store.state.notifications));
      // the next save replaces what was there
      assert.equal(storage.json("zarvel.settings").settingsVersion, 3);
    });
  }

  test("a storage that throws on write", async () => {
    const storage = new FakeStorage(stored({ settingsVersion: 3, city: "Lima" }));
    storage.failWrites = true;
    const store = await loadFresh(STORE, storage);
    assert.equal(store.settings.city, "Lima");
    store.setSetting("city", "Quito"); // lost silently, kept in memory
    assert.equal(store.settings.city, "Quito");
    store.save("todos", [1]);
    assert.equal(storage.map.has("zarvel.todos"), false);
  });

  test("a storage that cannot be read at all", async () => {
    const store = await loadFresh(STORE, () => {
      throw new Error("SecurityError: access denied");
    });
    assert.equal(store.settings.settingsVersion, 3);
    assert.equal(store.load("anything", "fb"), "fb");
    store.save("anything", 1); // no throw
  });
});

describe("load and save", () => {
  test("keys carry the prefix and values are whole JSON", async () => {
    const { store, storage } = await storeWith({ "zarvel.todos": '[{"t":"a"}]', "zarvel.bad": "{" });
    assert.deepEqual(store.load("todos", []), [{ t: "a" }]);
    assert.equal(store.load("missing", "fb"), "fb");
    assert.equal(store.load("bad", "fb"), "fb");
    store.save("bad", { ok: true });
    assert.equal(storage.map.get("zarvel.bad"), '{"ok":true}');
  });
});

describe("bus", () => {
  test("delivers in order, nests, survives a throwing listener, and removes", async () => {
    const { bus } = (await storeWith()).store;
    const seen = [];
    const error = mock.method(console, "error", () => {});
    try {
      bus.on("a", (p) => seen.push(`1:${p}`));
      bus.on("a", () => {
        throw new Error("boom");
      });
      bus.on("a", (p) => {
        if (p === "outer") bus.emit("a", "inner");
        seen.push(`3:${p}`);
      });
      bus.emit("a", "outer");
      assert.deepEqual(seen, ["1:outer", "1:inner", "3:inner", "3:outer"]);
      assert.equal(error.mock.callCount(), 2);
      assert.equal(error.mock.calls[0].arguments[1], "a");
    } finally {
      error.mock.restore();
    }

    const twice = [];
    const fn = (p) => twice.push(p);
    const off = bus.on("b", fn);
    bus.on("b", fn); // one listener
    bus.emit("b", 1);
    off();
    bus.emit("b", 2);
    bus.emit("nobody-listens", 3);
    assert.deepEqual(twice, [1]);
  });
});

describe("setters", () => {
  test("setSetting saves before it announces", async () => {
    const { store, storage } = await storeWith();
    let storedAtEmit;
    store.bus.on("settings", () => (storedAtEmit = storage.json("zarvel.settings").idleWidget));
    store.setSetting("idleWidget", "date");
    assert.equal(storedAtEmit, "date");
  });

  test("setFeature stores a boolean, replaces the object and emits settings then feature", async () => {
    const { store, storage } = await storeWith();
    const before = store.settings.features;
    const events = [];
    store.bus.on("settings", (p) => events.push(["settings", p]));
    store.bus.on("feature", (p) => events.push(["feature", p]));
    store.setFeature("clip", 0);
    assert.notEqual(store.settings.features, before);
    assert.equal(before.clip, true);
    assert.equal(storage.json("zarvel.settings").features.clip, false);
    assert.deepEqual(events, [
      ["settings", { key: "features", value: store.settings.features }],
      ["feature", { id: "clip", on: false }],
    ]);
    assert.equal(store.featureOn("clip"), false);
  });

  test("settings and misc are always on", async () => {
    const { store } = await storeWith(stored({ settingsVersion: 3, features: { misc: false, settings: false, calc: "yes" } }));
    assert.equal(store.featureOn("misc"), true);
    assert.equal(store.featureOn("settings"), true);
    assert.equal(store.featureOn("calc"), false); // only true counts
    assert.equal(store.featureOn("nope"), false);
  });
});

describe("tab order", () => {
  test("stored order first, unknown ids dropped, each id once", async () => {
    const { store } = await storeWith(stored({ settingsVersion: 3, tabOrder: ["stats", "bogus", "media", "stats"] }));
    const rest = store.TAB_IDS.filter((id) => id !== "stats" && id !== "media");
    assert.deepEqual(store.tabOrder(), ["stats", "media", ...rest]);
  });

  test("a fresh install and a tabOrder of the wrong type give the default order", async () => {
    for (const settings of [{}, { settingsVersion: 3, tabOrder: "media" }]) {
      const { store } = await storeWith(stored(settings));
      assert.deepEqual(store.tabOrder(), [...store.TAB_IDS]);
    }
  });

  test("reorderTabs moves only the given ids among their own places", async () => {
    const { store, storage } = await storeWith();
    const changes = [];
    store.bus.on("settings", (p) => changes.push(p.key));
    store.reorderTabs(["clip", "media"]);
    const expected = [...store.TAB_IDS];
    expected[0] = "clip";
    expected[7] = "media";
    assert.deepEqual(store.tabOrder(), expected);
    assert.deepEqual(storage.json("zarvel.settings").tabOrder, expected);
    assert.deepEqual(changes, ["tabOrder"]);

    // hidden tabs (here apps, notifs) keep their places between the visible ones
    store.reorderTabs(["shelf", "clip"]);
    const order = store.tabOrder();
    assert.equal(order[1], "apps");
    assert.equal(order[2], "notifs");
    assert.equal(order[0], "shelf");
    assert.equal(order[3], "clip");
  });

  test("reorderTabs given an id that is not a tab loses no tab", async () => {
    const { store } = await storeWith();
    store.reorderTabs(["bogus", "media", "media"]);
    assert.deepEqual([...store.tabOrder()].sort(), [...store.TAB_IDS].sort());
    assert.equal(store.tabOrder().length, 16);
  });
});

describe("runtime state", () => {
  test("starts at its initial values with the stored notifications", async () => {
    const { state } = (await storeWith({ "zarvel.notifications": '[{"id":1,"at":5}]' })).store;
    assert.deepEqual(state.notifications, [{ id: 1, at: 5 }]);
    assert.deepEqual(state.volume, { available: false, level: 0, muted: false, has_mic: false, mic_muted: false });
    assert.equal(state.unread, 0);
    assert.equal(state.paused, false);
    assert.deepEqual(state.sys, { battery: { has: false }, mic: [], cam: [] });
  });
});
