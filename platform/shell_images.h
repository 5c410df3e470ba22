// The desktop shell's image factory: the icon of a file, folder, shortcut or
// app, as a 32-bit bitmap.
//
// On Linux the desktop icon theme stands in for the Windows Shell: files and
// folders get the icon of their content type, ".desktop" files and
// "shell:AppsFolder\<desktop file id>" the app's icon.
//
// Threads: `begin_thread`/`end_thread` bracket the use on one thread (the
// Windows apartment); between them `open_item` and the items are used on that
// thread only. The GTK implementation does its work on the event-loop thread
// and waits for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"

namespace zarvel {

// A bitmap the factory made: its stated size and a way to read its pixels.
class ShellBitmap {
 public:
  virtual ~ShellBitmap() = default;
  virtual uint32_t width() const = 0;
  virtual int32_t height() const = 0;  // negative for top-down rows
  // `rows` x width() pixels as B, G, R, A bytes, rows top to bottom; fails
  // when nothing could be read.
  virtual Result<std::vector<uint8_t>> read_bgra(uint32_t rows) = 0;
};

enum class ShellImageFlags { kIconOnly, kResizeToFit };

class ShellItem {
 public:
  virtual ~ShellItem() = default;
  // An image of about edge x edge pixels.
  virtual Result<std::unique_ptr<ShellBitmap>> get_image(int edge, ShellImageFlags flags) = 0;
};

class ShellImageFactory {
 public:
  virtual ~ShellImageFactory() = default;
  // Prepares the calling thread; true when end_thread() must follow.
  virtual bool begin_thread() = 0;
  virtual void end_thread() = 0;
  // The item a path or shell parsing name names; fails when there is none.
  virtual Result<std::unique_ptr<ShellItem>> open_item(const std::string& target) = 0;
};

}  // namespace zarvel
