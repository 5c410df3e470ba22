// Front-end test harness: a static server for frontend/ on 127.0.0.1, the
// system Chromium driven by playwright-core, and a scriptable fake of the
// host's global API object (window.__ZARVEL__) installed before any page
// script runs.
//
// Usage, one browser per test file and a fresh context (page, storage) per test:
//
//   import { test } from "node:test";
//   import { frontend } from "./harness.mjs";
//   const fx = frontend();                 // registers before/after hooks
//   test("something", async () => {
//     const { page, host } = await fx.open({
//       path: "/__fixtures__/blank.html",  // default; "/" is frontend/index.html
//       storage: { "zarvel.settings": "{\"clock24\":false}" }, // raw local storage
//       clock: { time: "2026-03-08T09:00:00" },  // Playwright's fake clock, paused at that
//                                          // time ({paused: false}: it flows; false: real clock);
//                                          // with timezoneId, write the time with Z or an offset
//       timezoneId: "America/New_York",    // the page's time zone (default: the machine's)
//       rules: { app_version: { reply: "1.2.3" } },  // fake host answers, see below
//       handlers: { http_get: async ({ url }) => "{}" },  // answers computed in node
//       desktop: true,                     // false: no __ZARVEL__, the page runs its preview
//     });
//     await page.evaluate(() => import("/js/store.js"));
//     await host.emit("cover", true);
//     const calls = await host.invokes("set_hit_rect");   // [{cmd, args, at, seq}]
//   });
//
// Pages: frontend/ is served at "/" (HTML with the program's content-security
// policy, so an inline script fails here as it does in the program);
// tests/frontend/fixtures/ is served at "/__fixtures__/" without that policy,
// for test pages that import the module under test; and
// "/__page-without-main.html" is frontend/index.html without its start-up
// module, for tests that start single modules on the real markup.
//
// Fake host rules, per command (a list is used one entry per call, the last
// one repeating): {reply: value} resolves with the value (the default is
// null); {error: "text"} rejects with the text; {delay: ms} settles after ms
// of page time (fake clock aware); {never: true} never settles until
// host.settle(cmd, {reply} | {error}) settles the waiting calls;
// host.handle(cmd, async (args) => reply) answers from the test's own code in
// node (a thrown value rejects with that value; throw a string as the host does).
// Rules and handlers given to open() hold again after a reload; the record of
// invokes starts empty with each new document.
// Every invoke is recorded with its args and Date.now() (the fake clock's time).
//
// Time: with the fake clock nothing advances on its own; use
// page.clock.runFor(ms) / fastForward / setFixedTime. Chromium is launched by
// Playwright with a fresh temporary profile each time.

import { before, after, afterEach } from "node:test";
import http from "node:http";
import fs from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, "../..");
const FRONTEND = path.join(ROOT, "frontend");
const FIXTURES = path.join(here, "fixtures");

export const CSP = "script-src 'self'; object-src 'none'; base-uri 'none'";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
  ".txt": "text/plain; charset=utf-8",
};

function resolveUnder(base, urlPath) {
  const file = path.resolve(base, "." + urlPath);
  return file === base || file.startsWith(base + path.sep) ? file : null;
}

export async function startServer() {
  const server = http.createServer(async (req, res) => {
    try {
      let urlPath = decodeURIComponent(new URL(req.url, "http://x").pathname);
      let base = FRONTEND;
      let strict = true;
      if (urlPath.startsWith("/__fixtures__/")) {
        base = FIXTURES;
        strict = false;
        urlPath = urlPath.slice("/__fixtures__".length);
      }
      if (urlPath.endsWith("/")) urlPath += "index.html";
      if (urlPath === "/__page-without-main.html") {
        // The program's own page minus its start-up module, so tests that
        // start single modules get the real markup without a copy of it.
        const page = await fs.readFile(path.join(FRONTEND, "index.html"), "utf8");
        const body = page.replace(/<script type="module" src="js\/main\.js"><\/script>\n?/, "");
        if (body === page) throw new Error("index.html no longer loads js/main.js");
        res.writeHead(200, { "content-type": TYPES[".html"], "cache-control": "no-store" });
        res.end(body);
        return;
      }
      const file = resolveUnder(base, urlPath);
      if (!file) throw new Error("outside");
      const body = await fs.readFile(file);
      const type = TYPES[path.extname(file)] || "application/octet-stream";
      const headers = { "content-type": type, "cache-control": "no-store" };
      if (strict && type.startsWith("text/html")) headers["content-security-policy"] = CSP;
      res.writeHead(200, headers);
      res.end(body);
    } catch {
      res.writeHead(404, { "content-type": "text/plain" });
      res.end("not found");
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
}

// Runs in the page before any of its scripts (serialised by Playwright).
function installFakeHost(config) {
  const rules = new Map(Object.entries(config.rules || {}));
  const used = new Map(); // cmd -> how many list entries were consumed
  const invokes = [];
  const listeners = new Map(); // event name -> Set of handlers
  const waiting = new Map(); // cmd -> [{resolve, reject}]
  let seq = 0;
  let eventId = 0;

  const copy = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));

  function ruleFor(cmd) {
    const rule = rules.get(cmd);
    if (!Array.isArray(rule)) return rule || {};
    const i = used.get(cmd) || 0;
    used.set(cmd, i + 1);
    return rule[Math.min(i, rule.length - 1)] || {};
  }

  function answer(rule, cmd, args, resolve, reject) {
    if (rule.never) {
      const list = waiting.get(cmd) || [];
      list.push({ resolve, reject });
      waiting.set(cmd, list);
      return;
    }
    if ("error" in rule) return reject(copy(rule.error));
    if (rule.node) {
      window.__fakeHostNode(cmd, copy(args)).then((r) => (r.ok ? resolve(r.value) : reject(r.error)));
      return;
    }
    resolve("reply" in rule ? copy(rule.reply) : null);
  }

  const control = {
    setRule(cmd, rule) {
      rules.set(cmd, rule);
      used.delete(cmd);
    },
    invokes: () => copy(invokes),
    clearInvokes: () => void (invokes.length = 0),
    listening: (name) => (listeners.get(name) || new Set()).size,
    emit(name, payload) {
      for (const fn of [...(listeners.get(name) || [])]) fn({ event: name, id: ++eventId, payload: copy(payload) });
    },
    settle(cmd, outcome) {
      const list = waiting.get(cmd) || [];
      waiting.delete(cmd);
      for (const w of list) {
        if ("error" in outcome) w.reject(outcome.error);
        else w.resolve(copy(outcome.reply ?? null));
      }
      return list.length;
    },
  };

  Object.defineProperty(window, "__fakeHost", { value: control });
  if (!config.desktop) return;

  window.__ZARVEL__ = {
    core: {
      invoke(cmd, args) {
        invokes.push({ cmd, args: copy(args), at: Date.now(), seq: ++seq });
        const rule = ruleFor(cmd);
        return new Promise((resolve, reject) => {
          if (rule.delay > 0) setTimeout(() => answer(rule, cmd, args, resolve, reject), rule.delay);
          else queueMicrotask(() => answer(rule, cmd, args, resolve, reject));
        });
      },
    },
    event: {
      listen(name, handler) {
        const set = listeners.get(name) || new Set();
        listeners.set(name, set);
        const fn = (e) => handler(e);
        set.add(fn);
        return Promise.resolve(() => set.delete(fn));
      },
    },
  };
}

function hostControl(page, handlers) {
  const call = (method, ...args) =>
    page.evaluate(([m, a]) => window.__fakeHost[m](...a), [method, args]);
  return {
    on: (cmd, rule) => call("setRule", cmd, rule),
    handle(cmd, fn) {
      handlers.set(cmd, fn);
      return call("setRule", cmd, { node: true });
    },
    emit: (name, payload) => call("emit", name, payload),
    drag: (step, paths, position = { x: 10, y: 10 }) => call("emit", "zarvel://drag-" + step, { paths, position }),
    async invokes(cmd) {
      const all = await call("invokes");
      return cmd ? all.filter((i) => i.cmd === cmd) : all;
    },
    clearInvokes: () => call("clearInvokes"),
    listening: (name) => call("listening", name),
    settle: (cmd, outcome) => call("settle", cmd, outcome),
  };
}

// Opens a fresh context and page; see the top of this file.
export async function openPage(env, opts = {}) {
  const {
    path: pagePath = "/__fixtures__/blank.html",
    storage = {},
    session = {},
    clock = { time: "2026-03-04T10:00:00" },
    rules = {},
    desktop = true,
    viewport = { width: 720, height: 440 },
    timezoneId,
    handlers = {},
  } = opts;
  const context = await env.browser.newContext({ viewport, timezoneId, locale: "en-US" });
  env.contexts.push(context);
  const page = await context.newPage();
  const errors = [];
  const logs = [];
  page.on("pageerror", (err) => errors.push(String(err)));
  page.on("console", (msg) => logs.push(`${msg.type()}: ${msg.text()}`));

  if (Object.keys(storage).length || Object.keys(session).length) {
    await page.goto(env.server.url + "/__fixtures__/blank.html");
    await page.evaluate(([s, ss]) => {
      for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
      for (const [k, v] of Object.entries(ss)) sessionStorage.setItem(k, v);
    }, [storage, session]);
  }
  const nodeHandlers = new Map(Object.entries(handlers));
  await page.exposeFunction("__fakeHostNode", async (cmd, args) => {
    try {
      return { ok: true, value: (await nodeHandlers.get(cmd)(args)) ?? null };
    } catch (error) {
      return { ok: false, error: error instanceof Error ? error.message : error };
    }
  });
  const allRules = { ...rules };
  for (const cmd of nodeHandlers.keys()) allRules[cmd] = { node: true };
  await page.addInitScript(installFakeHost, { rules: allRules, desktop });
  if (clock) {
    // Paused unless asked otherwise: page time moves only by runFor/fastForward.
    // Installed a minute early, because pausing cannot go back to a time that
    // has already flowed past, and then moved on to the asked time.
    const paused = clock.paused !== false;
    const at = new Date(clock.time).getTime();
    await page.clock.install({ time: paused ? at - 60_000 : at });
    if (paused) await page.clock.pauseAt(at);
  }
  await page.goto(env.server.url + pagePath);
  return { page, context, host: hostControl(page, nodeHandlers), errors, logs, url: env.server.url };
}

// Registers the per-file browser and server and the per-test cleanup.
export function frontend() {
  const env = { server: null, browser: null, contexts: [] };
  before(async () => {
    env.server = await startServer();
    env.browser = await launchBrowser();
  });
  afterEach(async () => {
    const open = env.contexts.splice(0);
    await Promise.all(open.map((c) => c.close().catch(() => {})));
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.close();
  });
  return { open: (opts) => openPage(env, opts), env };
}
