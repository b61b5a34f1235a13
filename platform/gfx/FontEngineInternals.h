#pragma once
// The font engine's insides, shared by its units: faces and families, the glyph cache, and the
// engine that finds, opens and rasterises faces. Nothing outside platform/gfx includes this.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/gfx/FontEngine.h"

namespace font_engine {

// ---------------------------------------------------------------------------------------------
// Font requests

struct FontRequest {
  std::string Name;
  int Height = -11;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

constexpr int kDefaultEmPixels = 11;
constexpr int kMaxEmPixels = 400;  // a wild Height must not make FreeType allocate gigabytes
// When the cached glyphs hold this many or this many bytes the caches start over; a launcher
// uses a few hundred small glyphs.
constexpr long kGlyphCacheLimit = 20000;
constexpr long kGlyphCacheBytes = 32L << 20;

// ---------------------------------------------------------------------------------------------
// Faces

struct FaceFile {
  std::string Path;
  int Index = 0;
  FT_Face Face = nullptr;
  FT_StreamRec Stream{};  // the file, read on demand (see OpenFontStream)
  std::string Family;
  bool RealBold = false;
  bool RealItalic = false;
  bool Scalable = true;
  int Upem = 2048;
  int WinAscent = 0;  // font units, positive
  int WinDescent = 0;
  int UnderlinePos = 0;  // font units, negative below the baseline
  int UnderlineThick = 0;
  int StrikePos = 0;
  int StrikeSize = 0;
  int CurPpem = 0;  // size currently set on Face
  // A face that calls itself bold but whose outlines have regular stems (some metric clones keep
  // the weight only in their bitmap strikes): its outlines are emboldened when drawn.
  bool ThinBold = false;
};

struct FallbackEntry {
  std::string Path;
  int Index = 0;
  FcCharSet* Charset = nullptr;  // owned copy
  FaceFile* Face = nullptr;      // opened on first use
};

// One family name resolved for one style: the primary face plus the ordered fallback faces.
struct Family {
  FaceFile* Primary = nullptr;
  bool WantBold = false;
  bool WantItalic = false;
  bool SynthBold = false;
  bool SynthItalic = false;
  std::string MatchedFamily;  // the family fontconfig was asked for after name mapping
  bool FallbacksLoaded = false;
  std::vector<FallbackEntry> Fallbacks;
};

struct Glyph {
  int Left = 0;  // bitmap offset from the pen position
  int Top = 0;   // bitmap top above the baseline
  int Width = 0;
  int Height = 0;
  int Advance = 0;
  std::vector<uint8_t> Bits;  // Width x Height coverage, 0..255
  FaceFile* Source = nullptr;
};
}  // namespace font_engine

class LtFontInstance {
 public:
  // What it was made for: the same font at another size is asked for by it.
  font_engine::FontRequest Req;
  font_engine::Family* Fam = nullptr;
  int Ppem = font_engine::kDefaultEmPixels;
  LtFontMetrics Metrics;
  std::unordered_map<char32_t, font_engine::Glyph> Glyphs;
};

namespace font_engine {

inline bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

inline bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

inline int RoundDiv(long long a, long long b) {
  // b > 0; halves away from zero
  return static_cast<int>(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b));
}

inline std::string FoldName(std::string_view s) {
  return LowerCase(Trim(s));
}

class Engine {
 public:
  static Engine& Get() {
    static Engine* engine =
        new Engine();  // never destroyed: fonts stay valid through static teardown
    return *engine;
  }

  std::recursive_mutex Lock;

  LtFontInstance* Instance(const FontRequest& req);
  const Glyph& GlyphFor(LtFontInstance& inst, char32_t cp);
  void TrimCaches();

  long GlyphsRendered = 0;
  long FacesOpened = 0;
  long CachedGlyphs = 0;
  long CachedBytes = 0;

 private:
  Engine();
  Family* FamilyFor(const std::string& name, bool bold, bool italic);
  FaceFile* OpenFace(const std::string& path, int index);
  static double StemWidth(FT_Face f);
  FaceFile* FaceFromPattern(FcPattern* font);
  FaceFile* MatchScalableFace(const std::string& family, bool bold, bool italic);
  std::vector<std::string> CandidatesFor(const std::string& name);
  bool IsInstalled(const std::string& family);
  FaceFile* CjkFace(bool bold, bool italic);
  void LoadFallbacks(Family& fam);
  bool Render(FaceFile* face, unsigned glyphIndex, int ppem, bool synthBold, bool synthItalic,
              Glyph& out);
  void ComputeMetrics(LtFontInstance& inst, int height);

  FT_Library FLib = nullptr;
  FcConfig* FConfig = nullptr;
  std::map<std::pair<std::string, int>, std::unique_ptr<FaceFile>> FFaces;
  std::map<std::string, std::unique_ptr<Family>> FFamilies;  // key: folded name + style
  std::map<std::string, std::unique_ptr<LtFontInstance>>
      FInstances;  // key: folded name + style + height
  std::map<std::string, bool> FInstalled;
  FaceFile* FCjk[4] = {nullptr, nullptr, nullptr, nullptr};
  bool FCjkLooked[4] = {false, false, false, false};
  // The last instance handed out, so that drawing many lines in one font skips the map lookup.
  std::string FLastKey;
  LtFontInstance* FLast = nullptr;
};

// Opens a face that reads its file on demand.
bool OpenFontStream(FT_Library lib, const std::string& path, int index, FT_StreamRec& stream,
                    FT_Face* face);

}  // namespace font_engine
