// step-clock: the page's endless stepped motion (the equaliser's bars, the
// aurora and the background's drift) steps on one shared clock of five ticks a
// second. Each clock's steps last a whole number of ticks and its start is
// moved onto a tick (by at most one tick, through the animation's delay)
// whenever it starts or resumes, so every step of every clock falls on the
// same frames: the host paints five frames a second for all of them, not one
// for each clock's own steps.
// Installed on import; exports the tick for the tests.
// Runs on the page's single script thread.

export const TICK_MS = 200;

// The clocks kept on the ticks, by animation name.
const CLOCKS = new Set(["eq-clock", "aurora-turn", "bg-drift"]);

const mod = (a, b) => ((a % b) + b) % b;

// Moves the animation's steps onto the ticks once it has a start time (a
// starting or resuming animation gets one at its first frame).
function onTicks(animation) {
  animation.ready.then(() => {
    if (animation.playState !== "running" || animation.startTime === null) return;
    const { delay } = animation.effect.getTiming();
    const off = mod(Number(animation.startTime) + delay, TICK_MS);
    // Earlier, never later: a later start would leave a bar undrawn until then.
    if (off > 0.5 && off < TICK_MS - 0.5) animation.effect.updateTiming({ delay: delay - off });
  }, () => {});
}

function alignClocks(animations) {
  for (const animation of animations) {
    if (CLOCKS.has(animation.animationName) && animation.playState === "running") onTicks(animation);
  }
}

// Asking for animations hands the script an object for every one that runs,
// the pill's transitions among them, and the web process kept whatever a
// transition held once the script had its object: about 0.15 MiB for each
// card that came and went. A class change on the island starts those
// transitions, so the clocks are moved onto the ticks only once they are
// over (the pill's size spring and the layers' fades end within 0.65 s);
// until then every frame is drawn anyway.
export const SETTLE_MS = 700;
let settleTimer = 0;

function alignOnceSettled() {
  clearTimeout(settleTimer);
  settleTimer = setTimeout(() => alignClocks(document.getAnimations()), SETTLE_MS);
}

// A clock starts with its element or class (only that element's animations
// are asked for); it resumes when the pill or its layer shows again (a class
// change on the island, never an event of its own).
document.addEventListener("animationstart", (e) => {
  if (CLOCKS.has(e.animationName) && e.target instanceof Element) alignClocks(e.target.getAnimations());
});
const island = document.getElementById("island");
if (island) {
  new MutationObserver(alignOnceSettled).observe(island, { attributes: true, attributeFilter: ["class"], subtree: true });
}
