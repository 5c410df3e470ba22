// The platform parts that live on the GTK side, for `main` to add to the
// program's PlatformServices. Both need the framework's event loop
// (build_application) before their first call.
//
// This header names no GTK type, so the program's wiring includes it without
// compiling GTK's headers.
#pragma once

#include <memory>

#include "platform/clipboard.h"
#include "platform/png_codec.h"
#include "platform/shell_images.h"

namespace zarvel {

// The CLIPBOARD selection; `png` encodes the "PNG" format of written images
// and must outlive the layer.
std::unique_ptr<ClipboardLayer> make_gtk_clipboard(PngCodec& png);

// The desktop icon theme as the shell image factory.
std::unique_ptr<ShellImageFactory> make_gtk_shell_image_factory();

}  // namespace zarvel
