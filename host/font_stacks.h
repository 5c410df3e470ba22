// The page's font stacks (the custom properties `--font` and `--font-text`
// of its stylesheets) cut to the families this machine can draw, and the
// asset source that serves the stylesheets so cut.
//
// The web view spends about a quarter of the page's start-up on families a
// stack names but the machine lacks (see platform/font_families.h). Left
// out, they change nothing on screen: the first family the machine can draw
// wins either way, and the page still reads the stylesheet's stacks as its
// defaults.
//
// `trim_font_stacks` is pure and safe from any thread; the asset source is
// called on the event-loop thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/application_config.h"
#include "platform/asset_source.h"
#include "platform/font_families.h"

namespace zarvel {

// `css` with each family of its font stacks that `can_draw` refuses left
// out. Generic families and keywords (sans-serif, system-ui, -apple-system)
// always stay, and so does a stack it cannot read whole (var(), escapes) or
// whose every family would go.
std::string trim_font_stacks(std::string_view css, const std::function<bool(const std::string&)>& can_draw);

// Serves like `serve`, with the stylesheets of `assets` trimmed. The
// families are looked up on a thread of their own, started here, while the
// window and the web view come up; a stylesheet's request waits for them.
// Without that thread the stylesheets go out as they are.
AssetSource serve_with_machine_font_stacks(const AssetTable& assets, FontFamilies& fonts, AssetSource serve);

}  // namespace zarvel
