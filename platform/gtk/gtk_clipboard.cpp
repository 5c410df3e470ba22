// ClipboardLayer on the GTK clipboard (the X11 CLIPBOARD selection).
//
// GTK may only be touched on the event-loop thread: every GTK call goes there
// through ask_loop (platform/gtk/loop_call.h) and waits for the selection
// owner's reply through GTK's asynchronous requests, so the loop never
// blocks. Contents are not read through GTK: an offer can be hundreds of
// megabytes, and GTK would copy it whole on the loop. They are received on
// the caller's thread over a connection of its own (x11_selection.h) and
// refused by their announced size before they are copied.
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/clipboard.h"
#include "platform/dib.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/loop_call.h"
#include "platform/linux/x11_selection.h"
#include "platform/png_codec.h"

namespace zarvel {
namespace {

// Formats registered by name map to these selection targets; other names
// are targets of their own.
const char* target_for_name(const std::string& name) {
  if (name == kClipboardPngFormatName) return "image/png";
  if (name == kClipboardExclusionFormatName) return "x-kde-passwordManagerHint";
  return nullptr;
}

using Bytes = std::vector<uint8_t>;

// As long as a read waits for the event loop's answer (loop_call.h).
constexpr std::chrono::milliseconds kClipboardReadTimeout{5000};

struct ImageOffer {
  Bytes png;
  Bytes bmp;
};

class GtkClipboardLayer : public ClipboardLayer {
 public:
  explicit GtkClipboardLayer(PngCodec& png) : png_(png) {
    // Owner changes arrive on the loop thread; the counter is read anywhere.
    // An idle source, not an invoke: the layer may be made before GTK is
    // initialised, and the connection must wait for the running loop.
    auto* counter = &changes_;
    g_idle_add(
        [](gpointer data) -> gboolean {
          GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
          g_signal_connect(cb, "owner-change",
                           G_CALLBACK(+[](GtkClipboard*, GdkEvent*, gpointer c) {
                             static_cast<std::atomic<uint32_t>*>(c)->fetch_add(1);
                           }),
                           data);
          return G_SOURCE_REMOVE;
        },
        counter);
  }

  uint32_t sequence_number() override { return changes_.load(); }

  ClipboardFormat register_format(const std::string& name) override {
    if (name.empty()) return 0;
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& [id, known] : names_) {
      if (known == name) return id;
    }
    ClipboardFormat id = next_id_++;
    names_[id] = name;
    return id;
  }

  bool is_format_available(ClipboardFormat format) override {
    std::vector<std::string> targets;
    if (format == kClipboardFormatUnicodeText) {
      // Exactly the targets the text reader knows how to read.
      targets.assign(std::begin(kClipboardTextTargets), std::end(kClipboardTextTargets));
    } else {
      std::string target = target_of(format);
      if (target.empty()) return false;
      targets.push_back(std::move(target));
    }
    auto r = ask_loop<bool>([targets](std::shared_ptr<Answer<bool>> a) {
      struct Ctx {
        std::vector<std::string> targets;
        std::shared_ptr<Answer<bool>> answer;
      };
      gtk_clipboard_request_targets(
          gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
          [](GtkClipboard*, GdkAtom* atoms, gint n, gpointer p) {
            std::unique_ptr<Ctx> ctx(static_cast<Ctx*>(p));
            bool found = false;
            for (const std::string& target : ctx->targets) {
              GdkAtom wanted = gdk_atom_intern(target.c_str(), FALSE);
              for (gint i = 0; atoms != nullptr && i < n; ++i) found = found || atoms[i] == wanted;
            }
            ctx->answer->give(found);
          },
          new Ctx{targets, a});
    });
    return r.value_or(false);
  }

  // X11 selections have no lock to take: reading is always possible.
  Status open() override { return Status::Ok(); }
  void close() override {}

  Result<Bytes> read_format(ClipboardFormat format) override {
    Result<Bytes> r = Error{"unknown clipboard format"};
    if (format == kClipboardFormatUnicodeText) {
      r = read_clipboard_text(kClipboardOfferLimit, kClipboardReadTimeout);
    } else {
      std::string target = target_of(format);
      if (target.empty()) return r;
      r = read_clipboard_target(target, kClipboardOfferLimit, kClipboardReadTimeout);
    }
    if (!r.ok()) {
      if (r.error() == kSelectionTooLargeError) return Error{kClipboardOfferTooLargeError};
      return Error{"the clipboard format could not be read: " + r.error()};
    }
    if (format == kClipboardFormatDibV5) {
      auto dib = bmp_file_to_dib(r.value());
      if (!dib.ok()) return Error{dib.error()};
      return std::move(dib).value();
    }
    return std::move(r).value();
  }

  Status write_text(const std::string& text) override {
    auto r = ask_loop<bool>([text](std::shared_ptr<Answer<bool>> a) {
      gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(),
                             static_cast<gint>(text.size()));
      a->give(true);
    });
    if (!r) return Error{std::string(kClipboardUnknownErrorPrefix) + kClipboardTextPlaceError};
    return Status::Ok();
  }

  Status write_image(const RgbaImage& image) override {
    auto png = png_.encode_rgba(image.pixels, image.width, image.height, PngCompression::kDefault);
    if (!png.ok()) return Error{kClipboardConversionError};
    auto offer = std::make_shared<ImageOffer>(ImageOffer{std::move(png).value(), dib_to_bmp_file(encode_dibv5(image))});
    auto r = ask_loop<bool>([offer](std::shared_ptr<Answer<bool>> a) {
      // The order of the targets is the order of the formats: PNG first.
      static const GtkTargetEntry kTargets[] = {{const_cast<gchar*>("image/png"), 0, 0},
                                                {const_cast<gchar*>("image/bmp"), 0, 1}};
      auto* held = new std::shared_ptr<ImageOffer>(offer);
      gboolean owned = gtk_clipboard_set_with_data(
          gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), kTargets, 2,
          [](GtkClipboard*, GtkSelectionData* data, guint info, gpointer p) {
            const ImageOffer& o = **static_cast<std::shared_ptr<ImageOffer>*>(p);
            const Bytes& bytes = info == 0 ? o.png : o.bmp;
            gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, bytes.data(),
                                   static_cast<gint>(bytes.size()));
          },
          [](GtkClipboard*, gpointer p) { delete static_cast<std::shared_ptr<ImageOffer>*>(p); }, held);
      if (!owned) delete held;
      a->give(owned != FALSE);
    });
    if (!r) return Error{std::string(kClipboardUnknownErrorPrefix) + kClipboardSetDataError + ": the event loop did not answer"};
    if (!*r) {
      return Error{std::string(kClipboardUnknownErrorPrefix) + kClipboardSetDataError +
                   ": the clipboard selection could not be taken"};
    }
    return Status::Ok();
  }

 private:
  std::string target_of(ClipboardFormat format) {
    if (format == kClipboardFormatDibV5) return "image/bmp";
    std::lock_guard<std::mutex> lock(mu_);
    auto it = names_.find(format);
    if (it == names_.end()) return "";
    const char* mapped = target_for_name(it->second);
    return mapped ? mapped : it->second;
  }

  PngCodec& png_;
  std::atomic<uint32_t> changes_{0};
  std::mutex mu_;
  std::map<ClipboardFormat, std::string> names_;
  ClipboardFormat next_id_ = 0xC000;  // registered formats' range on Windows
};

}  // namespace

std::unique_ptr<ClipboardLayer> make_gtk_clipboard(PngCodec& png) { return std::make_unique<GtkClipboardLayer>(png); }

}  // namespace zarvel
