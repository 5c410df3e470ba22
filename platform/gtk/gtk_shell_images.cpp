// ShellImageFactory on the desktop icon theme (GTK), for files, folders,
// ".desktop" files and "shell:AppsFolder\<desktop file id>".
//
// GIO look-ups run on the calling thread; the icon theme is GTK's and is
// touched on the event-loop thread only (ask_loop).
#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/loop_call.h"
#include "platform/shell_images.h"

namespace zarvel {
namespace {

// Turns a target string into pixels in two stages. Opening an item resolves the target to a GIcon
// through GIO on the calling thread, and fails when there is none. Asking that item for an image
// then has the event loop look the icon up in the theme, load it and convert it to BGRA. The item
// holds a reference to the icon but no pixels, so each request is looked up anew at the edge it
// names.
constexpr const char* kAppsFolderPrefix = "shell:AppsFolder\\";

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The icon a target shows in the desktop, or null.
GIcon* icon_for(const std::string& target) {
  // A non-null result carries a reference that the caller must release; the GIO getters below only
  // lend theirs, hence the g_object_ref before the owning object goes.
  GIcon* icon = nullptr;
  if (target.rfind(kAppsFolderPrefix, 0) == 0) {
    std::string id = target.substr(std::string(kAppsFolderPrefix).size());
    // Ids are accepted with or without the suffix: "editor" and "editor.desktop" both look up
    // "editor.desktop".
    if (!ends_with(id, ".desktop")) id += ".desktop";
    if (GDesktopAppInfo* app = g_desktop_app_info_new(id.c_str())) {
      if (GIcon* i = g_app_info_get_icon(G_APP_INFO(app))) icon = G_ICON(g_object_ref(i));
      g_object_unref(app);
    }
    return icon;
  }
  if (ends_with(target, ".desktop")) {
    if (GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(target.c_str())) {
      if (GIcon* i = g_app_info_get_icon(G_APP_INFO(app))) icon = G_ICON(g_object_ref(i));
      g_object_unref(app);
      // A desktop file that does not load or names no icon falls through to the icon of the file
      // itself.
      if (icon) return icon;
    }
  }
  GFile* file = g_file_new_for_path(target.c_str());
  // Gives null when the path cannot be queried, for instance because it does not exist; the icon
  // then stays null and open_item reports an error.
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  if (info) {
    if (GIcon* i = g_file_info_get_icon(info)) icon = G_ICON(g_object_ref(i));
    g_object_unref(info);
  }
  g_object_unref(file);
  return icon;
}

class PixelBitmap : public ShellBitmap {
 public:
  PixelBitmap(uint32_t w, uint32_t h, std::vector<uint8_t> bgra) : w_(w), h_(h), bgra_(std::move(bgra)) {}
  uint32_t width() const override { return w_; }
  // Negative height marks rows stored top to bottom, as in a Windows DIB: a 32-pixel-high icon
  // reports -32.
  int32_t height() const override { return -static_cast<int32_t>(h_); }
  Result<std::vector<uint8_t>> read_bgra(uint32_t rows) override {
    if (rows != h_) return Error{"row count differs from the bitmap"};
    return bgra_;
  }

 private:
  uint32_t w_, h_;
  std::vector<uint8_t> bgra_;
};

// GdkPixbuf (RGB or RGBA, straight alpha, padded rows) to packed BGRA.
std::unique_ptr<ShellBitmap> to_bitmap(GdkPixbuf* pixbuf) {
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4) || w <= 0 || h <= 0) {
    return nullptr;
  }
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<uint8_t> out(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Source rows may be padded, packed ones are not. With w = 3, RGB and a stride of 12, pixel
      // (1, 1) is read at 12 + 3 = 15 and written at (3 + 1) * 4 = 16.
      const guchar* p = src + size_t(y) * stride + size_t(x) * channels;
      uint8_t* d = out.data() + (size_t(y) * w + x) * 4;
      d[0] = p[2], d[1] = p[1], d[2] = p[0], d[3] = channels == 4 ? p[3] : 255;
    }
  }
  return std::make_unique<PixelBitmap>(w, h, std::move(out));
}

class ThemeItem : public ShellItem {
 public:
  // Takes over the reference icon_for returned; the destructor releases it.
  explicit ThemeItem(GIcon* icon) : icon_(icon) {}
  ~ThemeItem() override { g_object_unref(icon_); }

  Result<std::unique_ptr<ShellBitmap>> get_image(int edge, ShellImageFlags) override {
    using Out = std::shared_ptr<ShellBitmap>;
    GIcon* icon = icon_;
    auto r = ask_loop<Out>([icon, edge](std::shared_ptr<Answer<Out>> a) {
      Out bitmap;
      GtkIconInfo* info = gtk_icon_theme_lookup_by_gicon(gtk_icon_theme_get_default(), icon, edge,
                                                         GTK_ICON_LOOKUP_FORCE_SIZE);
      if (info) {
        if (GdkPixbuf* pixbuf = gtk_icon_info_load_icon(info, nullptr)) {
          bitmap = to_bitmap(pixbuf);
          g_object_unref(pixbuf);
        }
        g_object_unref(info);
      }
      a->give(bitmap);
    });
    // The first test covers a loop that gave no answer, the second an icon that was not found, did
    // not load or had an unsupported pixel layout.
    if (!r || !*r) return Error{"no icon in the theme"};
    // Hand the one reference over as a unique owner.
    struct Shared : ShellBitmap {
      explicit Shared(Out b) : b(std::move(b)) {}
      uint32_t width() const override { return b->width(); }
      int32_t height() const override { return b->height(); }
      Result<std::vector<uint8_t>> read_bgra(uint32_t rows) override { return b->read_bgra(rows); }
      Out b;
    };
    return std::unique_ptr<ShellBitmap>(new Shared(std::move(*r)));
  }

 private:
  GIcon* icon_;
};

class ThemeFactory : public ShellImageFactory {
 public:
  bool begin_thread() override { return false; }  // no per-thread state on Linux
  void end_thread() override {}
  Result<std::unique_ptr<ShellItem>> open_item(const std::string& target) override {
    GIcon* icon = icon_for(target);
    if (!icon) return Error{"no such item: " + target};
    return std::unique_ptr<ShellItem>(new ThemeItem(icon));
  }
};

}  // namespace

std::unique_ptr<ShellImageFactory> make_gtk_shell_image_factory() { return std::make_unique<ThemeFactory>(); }

}  // namespace zarvel
