// What a text typed into the Quick Launch picker stands for, and the name a new shortcut gets.
import { test } from "node:test";
import assert from "node:assert/strict";
import { typedTarget, nameFromTarget } from "../../frontend/js/panels/apps-targets.js";

test("typed texts: web addresses get https, programs stay programs, only http(s) web schemes count", () => {
  const cases = [
    // [typed, target or null]
    ["www.example.com", "https://www.example.com"],
    ["example.co.id/path?x=1", "https://example.co.id/path?x=1"],
    ["  http://intra.net/a  ", "http://intra.net/a"],
    ["HTTPS://Example.com", "HTTPS://Example.com"],
    ["notepad.exe", "notepad.exe"],
    ["Setup.MSI", "Setup.MSI"],
    ["C:\\Tools\\run.bat", "C:\\Tools\\run.bat"],
    ["\\\\server\\share", "\\\\server\\share"],
    ["shell:Downloads", "shell:Downloads"],
    ["ms-settings:display", "ms-settings:display"],
    ["%USERPROFILE%\\Desktop", "%USERPROFILE%\\Desktop"],
    ["spotify:track:1", "spotify:track:1"],
    ["ftp://files.example.com", null],
    ["file:///etc/passwd", null],
    ["javascript:alert(1)", null],
    ["data:text/html,<b>x</b>", null],
    ["notepad", null],
    ["my notes", null],
    ["", null],
  ];
  for (const [typed, want] of cases) assert.equal(typedTarget(typed), want, typed);
});

test("names from targets: the host without www for web sites, else the last segment without its extension", () => {
  const cases = [
    ["https://www.example.com/x?y#z", "Example.com"],
    ["http://github.com", "Github.com"],
    ["www.youtube.com", "Youtube.com"],
    ["C:\\Tools\\run.bat", "Run"],
    ["/usr/share/applications/firefox.desktop", "Firefox.desktop"],
    ["D:\\Games\\Game.LNK", "Game"],
    ["notepad.exe", "Notepad"],
    ["shell:Downloads", "Shell:Downloads"],
  ];
  for (const [target, want] of cases) assert.equal(nameFromTarget(target), want, target);
});
