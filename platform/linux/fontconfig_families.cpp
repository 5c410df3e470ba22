// Font families through fontconfig, asked the way the web view asks when it
// picks a font for one family of a stack: the family after the
// configuration's substitutions, the best match for it, and whether the two
// are the same family or aliased to each other.
#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/linux/linux_platform.h"

namespace zarvel {
namespace {

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

const FcChar8* text(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

bool same_family(const FcChar8* a, const FcChar8* b) { return FcStrCmpIgnoreCase(a, b) == 0; }

// The family as the configuration rewrites it: the request itself first,
// then what the configuration adds. Added families bound "strong" or
// "same" are aliases and substitutes of this family in particular; weak
// ones are the general fallbacks every unknown family gets.
Pattern substituted(const FcChar8* family) {
  Pattern p(FcPatternCreate());
  if (!p || !FcPatternAddString(p.get(), FC_FAMILY, family)) return nullptr;
  if (!FcConfigSubstitute(nullptr, p.get(), FcMatchPattern)) return nullptr;
  return p;
}

bool names_family_other_than(FcPattern* p, const FcChar8* family, const FcChar8* wanted) {
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(p, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (value.type != FcTypeString || binding == FcValueBindingWeak) continue;
    if (wanted ? same_family(value.u.s, wanted) : !same_family(value.u.s, family)) return true;
  }
  return false;
}

bool installed(const FcChar8* family) {
  Pattern query(FcPatternCreate());
  if (!query || !FcPatternAddString(query.get(), FC_FAMILY, family)) return false;
  FcObjectSet* only_family = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (!only_family) return false;
  FcFontSet* fonts = FcFontList(nullptr, query.get(), only_family);
  FcObjectSetDestroy(only_family);
  bool any = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  return any;
}

class FontconfigFamilies : public FontFamilies {
 public:
  bool can_draw(const std::string& family) override {
    const FcChar8* name = text(family);
    if (installed(name)) return true;
    Pattern request = substituted(name);
    // Unsure: the web view decides for itself.
    if (!request) return true;
    if (names_family_other_than(request.get(), name, nullptr)) return true;
    // The best match is some fallback; the web view still takes it when
    // the configuration names this family as one of the match's aliases.
    FcDefaultSubstitute(request.get());
    FcResult result;
    Pattern match(FcFontMatch(nullptr, request.get(), &result));
    FcChar8* matched = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch) return false;
    Pattern of_match = substituted(matched);
    return !of_match || names_family_other_than(of_match.get(), matched, name);
  }
};

}  // namespace

std::unique_ptr<FontFamilies> make_fontconfig_families() { return std::make_unique<FontconfigFamilies>(); }

}  // namespace zarvel
