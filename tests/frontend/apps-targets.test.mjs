// What a text typed into the Quick Launch picker stands for, and the name a new shortcut gets.
import { test } from "node:test";
import assert from "node:assert/strict";
import { typedTarget, needsLookup, nameFromTarget } from "../../frontend/js/panels/apps-targets.js";

test("typed texts: web addresses get https, Linux paths, programs and app links stay, unsafe links never", () => {
  const cases = [
    // [typed, target or null, found by the host first]
    ["www.example.com", "https://www.example.com", false],
    ["example.co.id/path?x=1", "https://example.co.id/path?x=1", false],
    ["  http://intra.net/a  ", "http://intra.net/a", false],
    ["HTTPS://Example.com", "HTTPS://Example.com", false],
    ["/usr/bin/gimp", "/usr/bin/gimp", true],
    ["~/notes.txt", "~/notes.txt", true],
    ["~", "~", true],
    ["gimp", "gimp", true],
    ["notepad.exe", "notepad.exe", true],
    ["steam://rungameid/570", "steam://rungameid/570", false],
    ["zoommtg://zoom.us/join?confno=123", "zoommtg://zoom.us/join?confno=123", false],
    ["obsidian://open?vault=notes", "obsidian://open?vault=notes", false],
    ["tg://resolve?domain=x", "tg://resolve?domain=x", false],
    ["ftp://files.example.com", "ftp://files.example.com", false],
    ["file:///etc/hosts", "file:///etc/hosts", false],
    ["mailto:someone@example.org", "mailto:someone@example.org", false],
    ["spotify:track:1", "spotify:track:1", false],
    ["javascript:alert(1)", null],
    ["JavaScript://%0aalert(1)", null],
    ["data:text/html,<b>x</b>", null],
    ["blob:https://example.com/x", null],
    ["about:blank", null],
    ["C:\\Tools\\run.bat", null],
    ["~user/x", null],
    ["-rf", null],
    ["my notes", null],
    ["", null],
  ];
  for (const [typed, want, lookup] of cases) {
    assert.equal(typedTarget(typed), want, typed);
    if (want) assert.equal(needsLookup(want), lookup, typed);
  }
});

test("names from targets: the host without www for web sites, an app link's scheme, else the last segment without its extension", () => {
  const cases = [
    ["https://www.example.com/x?y#z", "Example.com"],
    ["http://github.com", "Github.com"],
    ["www.youtube.com", "Youtube.com"],
    ["steam://rungameid/570", "Steam"],
    ["obsidian://open?vault=notes", "Obsidian"],
    ["/usr/bin/gimp", "Gimp"],
    ["~/notes.txt", "Notes.txt"],
    ["/usr/share/applications/firefox.desktop", "Firefox"],
    ["/home/u/Apps/Game.AppImage", "Game"],
    ["C:\\Tools\\run.bat", "Run"],
    ["gimp", "Gimp"],
  ];
  for (const [target, want] of cases) assert.equal(nameFromTarget(target), want, target);
});
