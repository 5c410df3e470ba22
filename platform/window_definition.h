// How the framework builds one of the program's windows: what it shows and
// how it sits on the desktop. The configuration fills it in; the framework
// (platform/framework.h) reads it once, when it creates the window.
//
// Pure data.
#pragma once

#include <string>

namespace zarvel {

struct WindowDefinition {
  std::string label = "main";
  bool create_at_start = true;
  std::string url = "index.html";
  std::string title = "zarvel notch";
  double x = 0, y = 0;            // logical pixels
  double width = 720, height = 440;
  bool transparent = true;
  bool decorations = false;
  bool shadow = false;
  bool always_on_top = true;
  bool all_workspaces = true;     // on every workspace, as one island per screen
  bool skip_taskbar = true;
  bool resizable = false;
  bool maximizable = false;
  bool minimizable = false;
  bool closable = true;
  bool focus = false;             // take the focus when created
  bool focusable = true;
  bool visible = true;
  bool drag_drop_enabled = true;
  bool incognito = false;
};

}  // namespace zarvel
