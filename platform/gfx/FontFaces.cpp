// Finding faces: the families to try for a requested name, the installed face that matches a
// family in a style, and the ordered fallback faces for characters the primary face lacks.
#include <fontconfig/fontconfig.h>

#include "platform/gfx/FontEngineInternals.h"

namespace font_engine {

// The face a fontconfig match names. Its weight and slant are taken from the font file itself:
// a match pattern reports the requested style even when the face lacks it.
FaceFile* Engine::FaceFromPattern(FcPattern* font) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return nullptr;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  FaceFile* face = OpenFace(reinterpret_cast<const char*>(file), index);
  return face->Face ? face : nullptr;
}

// Whether fontconfig has a face whose family is exactly this name (no substitution).
bool Engine::IsInstalled(const std::string& family) {
  auto it = FInstalled.find(family);
  if (it != FInstalled.end()) return it->second;
  bool found = false;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
  FcFontSet* set = FcFontList(FConfig, pat, os);
  if (set) {
    found = set->nfont > 0;
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  FInstalled[family] = found;
  return found;
}

const char* const kCjkFamilies[] = {
    "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Sans SC",
    "Source Han Sans SC",  "Noto Serif CJK SC", "AR PL UMing CN",   "Droid Sans Fallback"};

// The families to try for a requested name, best first; the generic sans alias always ends the
// list so that lookup never fails.
std::vector<std::string> Engine::CandidatesFor(const std::string& name) {
  std::string folded = FoldName(name);
  std::vector<std::string> out;
  static const char* const songti[] = {"宋体",    "simsun",     "新宋体",
                                       "nsimsun", "宋体-18030", "simhei",
                                       "黑体",    "微软雅黑",   "microsoft yahei"};
  bool cjk = false;
  for (const char* s : songti)
    if (folded == s) cjk = true;
  if (cjk) {
    // The real face wins when someone has installed it.
    out.push_back(name);
    for (const char* f : kCjkFamilies) out.push_back(f);
  } else if (folded == "tahoma" || folded == "ms sans serif" || folded == "ms shell dlg" ||
             folded == "ms shell dlg 2" || folded.empty()) {
    out.push_back("Tahoma");
    out.push_back("DejaVu Sans");
  } else {
    out.push_back(name);
  }
  out.push_back("sans-serif");
  return out;
}

FcPattern* StylePattern(const std::string& family, bool bold, bool italic) {
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  return pat;
}

Family* Engine::FamilyFor(const std::string& name, bool bold, bool italic) {
  std::string key = FoldName(name) + (bold ? "|b" : "|") + (italic ? "i" : "");
  auto it = FFamilies.find(key);
  if (it != FFamilies.end()) return it->second.get();
  auto fam = std::make_unique<Family>();
  fam->WantBold = bold;
  fam->WantItalic = italic;
  for (const std::string& cand : CandidatesFor(name)) {
    if (cand != "sans-serif" && !IsInstalled(cand)) continue;
    if (FaceFile* face = MatchScalableFace(cand, bold, italic)) {
      fam->Primary = face;
      fam->MatchedFamily = cand;
      break;
    }
  }
  if (!fam->Primary) {
    // No usable font at all (an empty system): fall back to whatever fallback faces exist.
    fam->MatchedFamily = "sans-serif";
  } else {
    fam->SynthBold = bold && !fam->Primary->RealBold;
    fam->SynthItalic = italic && !fam->Primary->RealItalic;
  }
  Family* raw = fam.get();
  FFamilies[key] = std::move(fam);
  return raw;
}

// The best outline face fontconfig offers for a family in a style; nullptr when it only has
// bitmap faces or nothing.
FaceFile* Engine::MatchScalableFace(const std::string& family, bool bold, bool italic) {
  FcPattern* pat = StylePattern(family, bold, italic);
  FcConfigSubstitute(FConfig, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(FConfig, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return nullptr;
  FaceFile* face = FaceFromPattern(match);
  FcPatternDestroy(match);
  return face && face->Scalable ? face : nullptr;
}

FaceFile* Engine::CjkFace(bool bold, bool italic) {
  int slot = (bold ? 1 : 0) + (italic ? 2 : 0);
  if (FCjkLooked[slot]) return FCjk[slot];
  FCjkLooked[slot] = true;
  for (const char* cand : kCjkFamilies) {
    if (!IsInstalled(cand)) continue;
    if (FaceFile* face = MatchScalableFace(cand, bold, italic)) {
      FCjk[slot] = face;
      break;
    }
  }
  return FCjk[slot];
}

void Engine::LoadFallbacks(Family& fam) {
  fam.FallbacksLoaded = true;
  FcPattern* pat = StylePattern(fam.MatchedFamily, fam.WantBold, fam.WantItalic);
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  // The program's own texts are Chinese: prefer simplified-Chinese forms for unified ideographs.
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(FConfig, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(FConfig, pat, FcTrue, nullptr, &result);
  FcPatternDestroy(pat);
  if (!set) return;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    FcCharSet* cs = nullptr;
    FcBool scalable = FcTrue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    if (!scalable) continue;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) continue;
    FallbackEntry e;
    e.Path = reinterpret_cast<const char*>(file);
    e.Index = index;
    e.Charset = FcCharSetCopy(cs);
    fam.Fallbacks.push_back(std::move(e));
  }
  FcFontSetDestroy(set);
}

}  // namespace font_engine
