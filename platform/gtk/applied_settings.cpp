#include "platform/gtk/applied_settings.h"

#include <utility>

#include "platform/gtk/window_zoom_change.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {

AppliedSettings::AppliedSettings(GdkDisplay* display, bool scale_fixed) : display_(display), scale_fixed_(scale_fixed) {}

void AppliedSettings::cover_with(std::weak_ptr<WindowZoomChange> change) { change_ = std::move(change); }

void AppliedSettings::apply(std::optional<int> scale, std::optional<int32_t> font_dpi) {
  if (scale_fixed_) return;
  apply_font_dpi(font_dpi);
  if (scale) apply_scale(*scale);
}

int AppliedSettings::scale_now() const {
  return gdk_window_get_scale_factor(gdk_screen_get_root_window(gdk_display_get_default_screen(display_)));
}

void AppliedSettings::apply_scale(int scale) {
  // One already waiting for the cover takes the newest scale when it comes.
  if (wanted_scale_) {
    wanted_scale_ = scale;
    return;
  }
  if (scale == scale_now()) return;
  std::shared_ptr<WindowZoomChange> change = change_.lock();
  if (!change) {
    gdk_x11_display_set_window_scale(display_, scale);
    return;
  }
  wanted_scale_ = scale;
  change->cover_then([weak = weak_from_this()] {
    if (auto applied = weak.lock()) applied->apply_wanted_scale();
  });
}

void AppliedSettings::apply_wanted_scale() {
  const std::optional<int> scale = std::exchange(wanted_scale_, std::nullopt);
  if (scale && *scale != scale_now()) gdk_x11_display_set_window_scale(display_, *scale);
}

// Set, the program's value wins over what GDK reads; reset, GDK's own
// stands again: where the desktop announces none, the X resource Xft.dpi.
void AppliedSettings::apply_font_dpi(std::optional<int32_t> dpi) {
  if (font_dpi_ == dpi) return;
  font_dpi_ = dpi;
  GtkSettings* settings = gtk_settings_get_for_screen(gdk_display_get_default_screen(display_));
  if (dpi) {
    g_object_set(settings, "gtk-xft-dpi", *dpi, nullptr);
  } else {
    gtk_settings_reset_property(settings, "gtk-xft-dpi");
  }
}

}  // namespace zarvel
