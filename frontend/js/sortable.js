// sortable: reordering a list's keyed children: the animated move (flip) and
// drag-to-reorder with the pointer captured through the host while it drags,
// the island held open and any popup closed. Emits no bus events.

import { invoke } from "./bridge.js";
import { holdOpen } from "./island.js";
import { closeMenus } from "./popup.js";

const animatingUntil = new WeakMap();

export function flip(container, mutate, duration = 260) {
  const keyed = () => [...container.children].filter((el) => el.dataset && el.dataset.key !== undefined);
  const before = new Map(keyed().map((el) => [el, el.getBoundingClientRect()]));
  mutate();
  for (const el of keyed()) {
    const old = before.get(el);
    if (!old) continue;
    const now = el.getBoundingClientRect();
    const dx = old.left - now.left;
    const dy = old.top - now.top;
    if (Math.abs(dx) < 1 && Math.abs(dy) < 1) continue;
    animatingUntil.set(el, performance.now() + duration);
    el.animate([{ transform: `translate(${dx}px, ${dy}px)` }, { transform: "none" }], {
      duration,
      easing: "cubic-bezier(0.22, 1, 0.36, 1)",
    });
  }
}

const isAnimating = (el) => (animatingUntil.get(el) || 0) > performance.now();

export function sortable(container, { item, ignore, onSort, threshold = 6 } = {}) {
  container.addEventListener("pointerdown", (down) => {
    if (down.button !== 0) return;
    const dragged = down.target.closest(item);
    if (!dragged || !container.contains(dragged) || !dragged.dataset.key) return;
    if (ignore && down.target.closest(ignore)) return;

    const start = { x: down.clientX, y: down.clientY };
    let dragging = false;

    const move = (e) => {
      if (!dragging) {
        if (Math.hypot(e.clientX - start.x, e.clientY - start.y) < threshold) return;
        dragging = true;
        dragged.classList.add("sorting");
        container.classList.add("is-sorting");
        holdOpen(true);
        // The pointer may leave the island during the drag: the host keeps the
        // window from letting it fall through until the drag ends.
        invoke("set_drag_capture", { on: true }).catch(() => {});
        closeMenus();
      }
      e.preventDefault();
      const under = document.elementFromPoint(e.clientX, e.clientY);
      const target = under && under.closest(item);
      if (!target || target === dragged || target.parentElement !== dragged.parentElement) return;
      if (!target.dataset.key || isAnimating(target)) return;
      const fromBelow = target.compareDocumentPosition(dragged) & Node.DOCUMENT_POSITION_FOLLOWING;
      flip(dragged.parentElement, () => (fromBelow ? target.before(dragged) : target.after(dragged)), 180);
    };

    const end = () => {
      window.removeEventListener("pointermove", move, true);
      window.removeEventListener("pointerup", end, true);
      window.removeEventListener("pointercancel", end, true);
      if (!dragging) return; // an ordinary click
      dragged.classList.remove("sorting");
      container.classList.remove("is-sorting");
      invoke("set_drag_capture", { on: false }).catch(() => {});
      holdOpen(false);
      const swallow = (e) => {
        e.stopPropagation();
        e.preventDefault();
      };
      window.addEventListener("click", swallow, true);
      setTimeout(() => window.removeEventListener("click", swallow, true), 0);
      const parent = dragged.parentElement;
      const keys = [...parent.children].filter((el) => el.matches(item) && el.dataset.key).map((el) => el.dataset.key);
      if (onSort) onSort(keys, dragged.dataset.key);
    };

    window.addEventListener("pointermove", move, true);
    window.addEventListener("pointerup", end, true);
    window.addEventListener("pointercancel", end, true);
  });
}
