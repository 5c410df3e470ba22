// The desktop's window scale and font DPI, applied by the program itself.
//
// GDK's window scale is fixed as GTK starts (GDK_SCALE), so GDK applies no
// scale it reads: a client writing the settings between the program's
// check and GDK's own read cannot hand it one it cannot take. Each checked
// scale is applied here instead, once the island's window is covered by
// its picture (window_zoom_change.h): GDK resizes the window the moment
// its scale changes, around its old corner, and the window's new place can
// only follow after. With its scale fixed GDK takes Xft/DPI as it stands,
// which a desktop at twice its size announces at twice 96: the font DPI
// checked is given to GTK as the program's own setting instead.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace zarvel {

class WindowZoomChange;

class AppliedSettings : public std::enable_shared_from_this<AppliedSettings> {
 public:
  // `scale_fixed`: the user fixed the scale (GDK_SCALE given): nothing is
  // applied, and GDK takes what it reads as it would anyway.
  AppliedSettings(GdkDisplay* display, bool scale_fixed);

  // From now on, new scales wait for the island's window to be covered by
  // `change`; before, they are applied at once (no window sees them).
  void cover_with(std::weak_ptr<WindowZoomChange> change);

  // Settings the rule took: a window scale (none: the window keeps its
  // own) and a font DPI in 1024ths (none: whatever GDK finds).
  void apply(std::optional<int> scale, std::optional<int32_t> font_dpi);

  AppliedSettings(const AppliedSettings&) = delete;
  AppliedSettings& operator=(const AppliedSettings&) = delete;

 private:
  int scale_now() const;
  void apply_scale(int scale);
  void apply_wanted_scale();
  void apply_font_dpi(std::optional<int32_t> dpi);

  GdkDisplay* display_;
  const bool scale_fixed_;
  std::weak_ptr<WindowZoomChange> change_;
  // The newest scale taken while the window is being covered for one.
  std::optional<int> wanted_scale_;
  // The font DPI set as GTK's own; none while GDK's stands.
  std::optional<int32_t> font_dpi_;
};

}  // namespace zarvel
