// Which named font families this machine can draw. The web view walks a
// page's font stack family by family; for every family it lacks it also
// walks the font configuration's whole list of fallbacks, once for each
// size and weight the page uses, before it tries the next family. A stack
// that names only the families the machine can draw renders the same font
// with none of that work.
//
// Safe from any thread.
#pragma once

#include <string>

namespace zarvel {

class FontFamilies {
 public:
  virtual ~FontFamilies() = default;
  // True when a font is installed under `family`, or when the font
  // configuration names the family (an alias or a substitute): the web view
  // may then draw it with some font. False only for a family that nothing
  // on this machine answers to.
  virtual bool can_draw(const std::string& family) = 0;
};

}  // namespace zarvel
