#include "platform/linux/xsettings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zarvel {
namespace {

enum SettingType : uint8_t { kInteger = 0, kString = 1, kColour = 2 };

// Reads the property front to back in its own byte order; any read past
// its end fails the whole reading.
class Reader {
 public:
  Reader(std::span<const uint8_t> data, bool big_endian) : data_(data), big_endian_(big_endian) {}

  bool skip(uint64_t n) {
    if (data_.size() - at_ < n) return false;
    at_ += n;
    return true;
  }
  std::optional<uint32_t> card(size_t bytes) {
    if (data_.size() - at_ < bytes) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
      const uint8_t byte = data_[at_ + (big_endian_ ? i : bytes - 1 - i)];
      value = (value << 8) | byte;
    }
    at_ += bytes;
    return value;
  }
  // A view of the next `length` bytes, cut at a NUL as GDK cuts a name.
  std::optional<std::string_view> name(size_t length) {
    if (data_.size() - at_ < length) return std::nullopt;
    const char* start = reinterpret_cast<const char*>(data_.data() + at_);
    at_ += length;
    return std::string_view(start, strnlen(start, length));
  }

 private:
  std::span<const uint8_t> data_;
  bool big_endian_;
  size_t at_ = 0;
};

uint64_t padded(uint64_t length) { return (length + 3) / 4 * 4; }

// The names GDK 3.24 stores (gdk/x11/gdksettings.c); it ignores all others.
constexpr std::string_view kGdkSettingNames[] = {
    "Net/DoubleClickTime",      "Net/DoubleClickDistance",       "Net/DndDragThreshold",
    "Net/CursorBlink",          "Net/CursorBlinkTime",           "Net/ThemeName",
    "Net/IconThemeName",        "Gtk/ColorPalette",              "Gtk/FontName",
    "Gtk/KeyThemeName",         "Gtk/Modules",                   "Gtk/ButtonImages",
    "Gtk/MenuImages",           "Gtk/CursorThemeName",           "Gtk/CursorThemeSize",
    "Gtk/ColorScheme",          "Gtk/EnableAnimations",          "Xft/Antialias",
    "Xft/Hinting",              "Xft/HintStyle",                 "Xft/RGBA",
    "Xft/DPI",                  "Gtk/EnableAccels",              "Gtk/ScrolledWindowPlacement",
    "Gtk/IMModule",             "Fontconfig/Timestamp",          "Net/SoundThemeName",
    "Net/EnableInputFeedbackSounds", "Net/EnableEventSounds",    "Gtk/CursorBlinkTimeout",
    "Gtk/ShellShowsAppMenu",    "Gtk/ShellShowsMenubar",         "Gtk/ShellShowsDesktop",
    "Gtk/SessionBusId",         "Gtk/DecorationLayout",          "Gtk/TitlebarDoubleClick",
    "Gtk/TitlebarMiddleClick",  "Gtk/TitlebarRightClick",        "Gtk/DialogsUseHeader",
    "Gtk/EnablePrimaryPaste",   "Gtk/PrimaryButtonWarpsSlider",  "Gtk/RecentFilesMaxAge",
    "Gtk/RecentFilesEnabled",   "Gtk/KeynavUseCaret",            "Gtk/OverlayScrolling",
    "Gdk/WindowScalingFactor",  "Gdk/UnscaledDPI",
};

bool gdk_stores(std::string_view name) {
  return std::find(std::begin(kGdkSettingNames), std::end(kGdkSettingNames), name) != std::end(kGdkSettingNames);
}

}  // namespace

Result<std::optional<int32_t>> xsettings_integer(std::span<const uint8_t> property, std::string_view wanted) {
  const Error cut_short{"the property is cut short"};
  if (property.empty()) return cut_short;
  if (property[0] > 1) return Error{"the property names no byte order (" + std::to_string(property[0]) + ")"};
  Reader in(property, property[0] == 1);  // 0: least significant byte first
  std::optional<uint32_t> count;
  if (!in.skip(4) || !in.card(4) || !(count = in.card(4))) return cut_short;
  std::optional<int32_t> found;
  // Views into `property`: the names are only compared, never kept.
  std::vector<std::string_view> names;
  for (uint32_t i = 0; i < *count; ++i) {
    const std::optional<uint32_t> type = in.card(1);
    std::optional<uint32_t> name_length;
    if (!type || !in.skip(1) || !(name_length = in.card(2))) return cut_short;
    const std::optional<std::string_view> name = in.name(*name_length);
    if (!name || !in.skip(padded(*name_length) - *name_length) || !in.card(4)) return cut_short;
    switch (*type) {
      case kInteger: {
        const std::optional<uint32_t> value = in.card(4);
        if (!value) return cut_short;
        if (*name == wanted) found = static_cast<int32_t>(*value);
        break;
      }
      case kString: {
        const std::optional<uint32_t> length = in.card(4);
        if (!length || !in.skip(padded(*length))) return cut_short;
        break;
      }
      case kColour:
        if (!in.skip(8)) return cut_short;
        // GDK 3.24 reads a colour into a string value, with a critical
        // warning whatever the name (fatal under G_DEBUG=fatal-criticals),
        // and crashes on it where it keeps that setting.
        return Error{"the setting " + std::string(*name) + " given as a colour"};
      default:
        return Error{"a setting of unknown type " + std::to_string(*type)};
    }
    if (gdk_stores(*name)) names.push_back(*name);
  }
  // GDK refuses the whole property on a name it stores given twice, whatever
  // the type, and lets any other pass however often it comes.
  std::sort(names.begin(), names.end());
  if (std::adjacent_find(names.begin(), names.end()) != names.end()) return std::optional<int32_t>();
  return found;
}

}  // namespace zarvel
