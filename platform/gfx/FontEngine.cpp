/*
 * Turns UTF-8 text and a TFont into measured widths and antialiased pixels, with FreeType for
 * outlines and fontconfig for fallback faces. A request of name, bold, italic and height maps to a
 * cached LtFontInstance that holds metrics and a per-code-point glyph cache. A glyph is looked up
 * in the primary face, then a CJK face, then fontconfig fallbacks, then U+FFFD. Face files are
 * opened once per path and index and read with pread instead of being mapped. Drawing blends each
 * glyph's coverage through a boosting table into the target bitmap, one clip rectangle at a time,
 * and adds underline and strike-out bars. The Lt functions that touch caches hold the engine's
 * recursive mutex, and TrimCaches drops the glyph cache whole from InstanceOf before a call looks
 * up any glyph.
 */
#include "platform/gfx/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/base/SysUtils.h"
#include "platform/gfx/FontEngineInternals.h"
#include "platform/gfx/Scale.h"

namespace font_engine {

Engine::Engine() {
  // A FreeType failure leaves FLib null; OpenFace checks it, so every face then counts as
  // unopenable instead of crashing. fontconfig is initialised either way.
  if (FT_Init_FreeType(&FLib) != 0) FLib = nullptr;
  FcInit();
  FConfig = FcConfigGetCurrent();
  // A metric-compatible Tahoma ships outside the directories fontconfig scans by default.
  static const char* const extraDirs[] = {"/usr/share/wine/fonts"};
  for (const char* dir : extraDirs) {
    // A directory is added only when it exists, so a system without it just lacks that face.
    if (DirectoryExists(dir)) FcConfigAppFontAddDir(FConfig, reinterpret_cast<const FcChar8*>(dir));
  }
}

namespace {

// FreeType maps a font file into memory by default. A CJK font is several megabytes, and the
// kernel maps a whole neighbourhood of the file for every glyph touched, so a few dozen
// characters kept megabytes resident. Reading on demand keeps only the tables FreeType loads.
unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                             unsigned long count) {
  // The descriptor value is the file descriptor that OpenFontStream stored. pread leaves the file
  // offset alone, so the stream keeps no seek state.
  const int fd = static_cast<int>(stream->descriptor.value);
  // FreeType calls with count 0 to seek. Any offset up to the file size is accepted, and one past
  // it fails.
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 means it worked
  unsigned long done = 0;
  // Loops over short reads and retries on EINTR. End of file or an error stops early, and FreeType
  // then sees fewer bytes than it asked for.
  while (done < count) {
    ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  return done;
}

void CloseFontStream(FT_Stream stream) {
  close(static_cast<int>(stream->descriptor.value));
  stream->descriptor.value = -1;
}

}  // namespace

// FreeType keeps a pointer to stream, so it must stay at one address for as long as the face
// lives. OpenFace passes the FaceFile's own member for this.
bool OpenFontStream(FT_Library lib, const std::string& path, int index, FT_StreamRec& stream,
                    FT_Face* face) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Directories and devices are refused, since their size is not a usable stream length.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  // Cleared so nothing from an earlier use of the record carries into the new stream.
  stream = FT_StreamRec{};
  stream.size = static_cast<unsigned long>(st.st_size);
  stream.descriptor.value = fd;
  stream.read = ReadFontStream;
  stream.close = CloseFontStream;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &stream;
  // On failure FreeType closes the stream itself.
  return FT_Open_Face(lib, &args, index, face) == 0;
}

// Faces are cached by path and index and never released. A failed open is cached too, with Face
// null, so a broken file is tried only once and callers must check Face.
FaceFile* Engine::OpenFace(const std::string& path, int index) {
  auto key = std::make_pair(path, index);
  auto it = FFaces.find(key);
  if (it != FFaces.end()) return it->second.get();
  auto face = std::make_unique<FaceFile>();
  face->Path = path;
  face->Index = index;
  if (!FLib || !OpenFontStream(FLib, path, index, face->Stream, &face->Face)) {
    face->Face = nullptr;
    FFaces[key] = std::move(face);
    return FFaces[key].get();
  }
  FT_Face f = face->Face;
  ++FacesOpened;
  // Selecting the Unicode charmap lets FT_Get_Char_Index take code points directly.
  FT_Select_Charmap(f, FT_ENCODING_UNICODE);
  face->Family = f->family_name ? f->family_name : "";
  face->RealBold = (f->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  face->RealItalic = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  face->Scalable = FT_IS_SCALABLE(f);
  // A zero em size is replaced so the later divisions by Upem always have a non-zero divisor.
  face->Upem = f->units_per_EM > 0 ? f->units_per_EM : 2048;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
  // The OS/2 win metrics are used only when the table is usable and they sum above zero; otherwise
  // the face's ascender and descender stand in. A weight class of 600 or more counts as real bold
  // even without the style flag.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    face->WinAscent = os2->usWinAscent;
    face->WinDescent = os2->usWinDescent;
    face->StrikePos = os2->yStrikeoutPosition;
    face->StrikeSize = os2->yStrikeoutSize;
    if (os2->usWeightClass >= 600) face->RealBold = true;
  } else {
    face->WinAscent = f->ascender;
    face->WinDescent = -f->descender;
  }
  // Last resort: an 80/20 split of the em, so Upem 1000 gives 800 and 200.
  if (face->WinAscent + face->WinDescent <= 0) {
    face->WinAscent = face->Upem * 8 / 10;
    face->WinDescent = face->Upem * 2 / 10;
  }
  if (post) {
    face->UnderlinePos = static_cast<int16_t>(post->underlinePosition);
    face->UnderlineThick = static_cast<int16_t>(post->underlineThickness);
  } else {
    face->UnderlinePos = f->underline_position;
    face->UnderlineThick = f->underline_thickness;
  }
  // Only real bold outlines are checked for thin stems. StemWidth changes the pixel size, so
  // CurPpem is reset to make Render set the size again.
  if (face->RealBold && face->Scalable) face->ThinBold = StemWidth(f) < 0.12;
  face->CurPpem = 0;
  FFaces[key] = std::move(face);
  return FFaces[key].get();
}

// The width of the vertical stem of 'l' (or 'I') as a fraction of the em, from unhinted outlines.
// Regular faces come out near 0.09, bold faces at 0.14 and more.
double Engine::StemWidth(FT_Face f) {
  // At 100 pixels the stem covers enough pixels for the fraction to be accurate. If the size
  // cannot be set, the result is 1.0, which never counts as thin.
  const int ppem = 100;
  if (FT_Set_Pixel_Sizes(f, 0, ppem) != 0) return 1.0;
  double best = 1.0;
  for (char32_t c : {U'l', U'I'}) {
    FT_UInt gi = FT_Get_Char_Index(f, c);
    if (!gi || FT_Load_Glyph(f, gi, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
      continue;
    const FT_Bitmap& bm = f->glyph->bitmap;
    if (bm.rows < 4 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
    // Summed coverage in the middle row, divided by 255, is the stem width in pixels: a sum of
    // 2295 is 9 full pixels, or 0.09 of the em.
    const uint8_t* row = bm.buffer + static_cast<int>(bm.rows / 2) * bm.pitch;
    long sum = 0;
    for (unsigned x = 0; x < bm.width; ++x) sum += row[x];
    // The thinner of the two letters wins. A missing or non-grey glyph is skipped, and if both are
    // skipped the result stays 1.0.
    best = std::min(best, sum / 255.0 / ppem);
  }
  return best;
}

// Coverage bitmaps of one glyph. Hinting: the light auto-hinter snaps horizontal stems and the
// x-height to whole pixels (crisp lines at 11-12 px) without changing advance widths, so text
// measures the same at every position. Embedded monochrome strikes are not used: text is drawn
// antialiased at every size, and a Chinese fallback glyph next to a Latin one looks alike.
bool Engine::Render(FaceFile* face, unsigned glyphIndex, int ppem, bool synthBold, bool synthItalic,
                    Glyph& out) {
  FT_Face f = face->Face;
  if (!f) return false;
  // One FT_Face is shared by every instance using this file, so the size is set whenever it
  // differs from the last one used.
  if (face->CurPpem != ppem) {
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(ppem)) != 0) return false;
    face->CurPpem = ppem;
  }
  FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
  // If the light-hinted load fails, an unhinted load is tried before giving up.
  if (FT_Load_Glyph(f, glyphIndex, flags) != 0) {
    if (FT_Load_Glyph(f, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
  }
  FT_GlyphSlot slot = f->glyph;
  int extraAdvance = 0;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // A real bold face with thin stems is thickened by the same amount as synthetic bold, but with
    // no shift and no extra advance, so its widths stay those of the font.
    if (face->ThinBold && !synthBold) {
      FT_Pos strength = std::max<FT_Pos>(42, ppem * 64 / 16);
      FT_Outline_EmboldenXY(&slot->outline, strength, strength / 3);
    }
    if (synthBold) {
      // About a sixteenth of the em, at least 2/3 pixel, so the weight shows at small sizes.
      FT_Pos strength = std::max<FT_Pos>(42, ppem * 64 / 16);
      // Strength is in 26.6 units. At 12 ppem it is 12*64/16 = 48, three quarters of a pixel, and
      // below 11 ppem the floor of 42 applies. Vertical growth is a third of horizontal.
      FT_Outline_EmboldenXY(&slot->outline, strength, strength / 3);
      // Emboldening grows the outline on both sides. Shifting right by half keeps the left
      // bearing, and the advance gains the growth rounded up: 1 pixel for 48.
      FT_Outline_Translate(&slot->outline, strength / 2, 0);
      extraAdvance = static_cast<int>((strength + 63) / 64);
    }
    if (synthItalic) {
      FT_Matrix shear;
      shear.xx = 0x10000;
      shear.xy = 0x0366A;  // about 12 degrees
      shear.yx = 0;
      shear.yy = 0x10000;
      // The shear moves points right in proportion to their height above the baseline; the advance
      // is not changed.
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  // Bitmap-format slots are already rendered; any other format goes through the antialiasing
  // renderer.
  if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  }
  const FT_Bitmap& bm = slot->bitmap;
  out.Left = slot->bitmap_left;
  out.Top = slot->bitmap_top;
  out.Width = static_cast<int>(bm.width);
  out.Height = static_cast<int>(bm.rows);
  // advance.x is 26.6 fixed point. Adding 32 before the shift rounds to the nearest pixel, so 11.5
  // px becomes 12.
  out.Advance = static_cast<int>((slot->advance.x + 32) >> 6) + extraAdvance;
  out.Source = face;
  // One byte of coverage per pixel, rows of Width bytes, zero-filled. A bitmap that is not copied
  // below stays blank.
  out.Bits.assign(static_cast<size_t>(out.Width) * out.Height, 0);
  if (out.Width > 0 && out.Height > 0) {
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (int r = 0; r < out.Height; ++r) {
        // A negative pitch means rows are stored bottom-up, so row r is read from the other end.
        const uint8_t* src =
            bm.pitch >= 0 ? bm.buffer + r * bm.pitch : bm.buffer + (out.Height - 1 - r) * -bm.pitch;
        // Fewer grey levels are stretched to 0..255; with 5 grays a value of 2 becomes 2*255/4 =
        // 127.
        const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
        uint8_t* dst = out.Bits.data() + static_cast<size_t>(r) * out.Width;
        if (levels == 255) {
          std::memcpy(dst, src, out.Width);
        } else {
          for (int c = 0; c < out.Width; ++c) dst[c] = static_cast<uint8_t>(src[c] * 255 / levels);
        }
      }
    } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int r = 0; r < out.Height; ++r) {
        const uint8_t* src =
            bm.pitch >= 0 ? bm.buffer + r * bm.pitch : bm.buffer + (out.Height - 1 - r) * -bm.pitch;
        uint8_t* dst = out.Bits.data() + static_cast<size_t>(r) * out.Width;
        // Monochrome rows pack eight pixels per byte, most significant bit first. A set bit
        // becomes full coverage.
        for (int c = 0; c < out.Width; ++c) dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
      }
    } else {
      // Anything exotic (colour bitmaps, LCD) is converted to plain 8-bit coverage.
      FT_Bitmap conv;
      FT_Bitmap_Init(&conv);
      // Converted with alignment 1. A failed conversion or a width mismatch leaves the glyph
      // blank, but Render still returns true.
      if (FT_Bitmap_Convert(FLib, &bm, &conv, 1) == 0 &&
          static_cast<int>(conv.width) == out.Width) {
        const int levels = conv.num_grays > 1 ? conv.num_grays - 1 : 1;
        for (int r = 0; r < out.Height && r < static_cast<int>(conv.rows); ++r) {
          const uint8_t* src = conv.buffer + r * std::abs(conv.pitch);
          uint8_t* dst = out.Bits.data() + static_cast<size_t>(r) * out.Width;
          for (int c = 0; c < out.Width; ++c)
            dst[c] = static_cast<uint8_t>(std::min(255, src[c] * 255 / levels));
        }
      }
      FT_Bitmap_Done(FLib, &conv);
    }
  }
  ++GlyphsRendered;
  return true;
}

void Engine::ComputeMetrics(LtFontInstance& inst, int height) {
  FaceFile* face = inst.Fam->Primary;
  LtFontMetrics& m = inst.Metrics;
  int winA = face ? face->WinAscent : 1638;
  int winD = face ? face->WinDescent : 410;
  int upem = face ? face->Upem : 2048;
  int ppem;
  height = std::clamp(height, -kMaxEmPixels, 2 * kMaxEmPixels);
  // A negative height is the em size: ppem is -height, and ascent and descent scale from the win
  // metrics. For -16 with 1638 and 410 on a 2048 em, RoundDiv gives 13 and 3.
  if (height < 0) {
    ppem = -height;
    m.Ascent = RoundDiv(static_cast<long long>(winA) * ppem, upem);
    m.Descent = RoundDiv(static_cast<long long>(winD) * ppem, upem);
  } else {
    // A positive height is the whole cell: scale the face so that ascent + descent fill it.
    if (height == 0)
      height = RoundDiv(static_cast<long long>(winA + winD) * kDefaultEmPixels, upem);
    // A positive height is the cell. For 16 with win metrics summing 2048 on a 2048 em, ppem is
    // 16, ascent 13, and descent takes the remaining 3, so the two parts always add up to height.
    ppem = RoundDiv(static_cast<long long>(height) * upem, winA + winD);
    m.Ascent = RoundDiv(static_cast<long long>(winA) * height, winA + winD);
    m.Descent = height - m.Ascent;
  }
  // Only ppem is clamped here; Ascent and Descent keep their values.
  ppem = std::clamp(ppem, 1, kMaxEmPixels);
  inst.Ppem = ppem;
  m.Height = m.Ascent + m.Descent;
  // Internal leading is the part of the cell above the em, and is never negative.
  m.InternalLeading = std::max(0, m.Height - ppem);
  auto scale = [&](int units) { return RoundDiv(static_cast<long long>(units) * ppem, upem); };
  // Font units scale by ppem over upem. With no face, the bar is ppem/14 thick, at least 1 pixel.
  m.UnderlineThickness = std::max(1, face ? scale(face->UnderlineThick) : ppem / 14);
  // The underline sits just below the baseline, and inside the cell.
  int ulOffset = face ? scale(-face->UnderlinePos) - m.UnderlineThickness / 2 : 1;
  // The offset stays between 1 and the room left below the bar, so the bar fits in the descent.
  // When the descent is no thicker than the bar, the offset drops to 0 instead.
  m.UnderlineOffset = std::clamp(ulOffset, 1, std::max(1, m.Descent - m.UnderlineThickness));
  if (m.Descent <= m.UnderlineThickness)
    m.UnderlineOffset = std::max(0, m.Descent - m.UnderlineThickness);
  m.StrikeThickness =
      std::max(1, face && face->StrikeSize > 0 ? scale(face->StrikeSize) : m.UnderlineThickness);
  // The strike position is height above the baseline, 30% of the em when the font gives none.
  // StrikeOffset is the bar's top, half its thickness above that point.
  int strike = face && face->StrikePos > 0 ? scale(face->StrikePos) : ppem * 3 / 10;
  m.StrikeOffset = std::max(1, strike + m.StrikeThickness / 2);
  m.AveCharWidth = 0;
}

LtFontInstance* Engine::Instance(const FontRequest& req) {
  // Underline and strike-out are left out of the key because DrawRun takes them from the caller's
  // flags. Styles that differ only in these share one instance.
  std::string key = FoldName(req.Name);
  key += '|';
  key += req.Bold ? 'b' : '-';
  key += req.Italic ? 'i' : '-';
  key += IntToStr(req.Height);
  // A one-entry cache in front of the map. Instances are never removed, so FLast stays valid.
  if (FLast && key == FLastKey) return FLast;
  auto it = FInstances.find(key);
  LtFontInstance* inst;
  if (it != FInstances.end()) {
    inst = it->second.get();
  } else {
    auto created = std::make_unique<LtFontInstance>();
    created->Req = req;
    created->Fam = FamilyFor(req.Name, req.Bold, req.Italic);
    ComputeMetrics(*created, req.Height);
    inst = created.get();
    FInstances[key] = std::move(created);
    // Average width of the lower-case alphabet, the usual basis for tab stops and dialog units.
    int total = 0;
    // Computing the average also fills the glyph cache for a to z.
    for (char32_t c = 'a'; c <= 'z'; ++c) total += GlyphFor(*inst, c).Advance;
    // The rounded mean of 26 advances, at least 1.
    inst->Metrics.AveCharWidth = std::max(1, RoundDiv(total, 26));
  }
  FLastKey = std::move(key);
  FLast = inst;
  return inst;
}

const Glyph& Engine::GlyphFor(LtFontInstance& inst, char32_t cp) {
  // A hit returns at once. On a miss, the faces are tried in order: the primary, the CJK face for
  // CJK code points, then fallbacks whose fontconfig charset claims the code point.
  auto it = inst.Glyphs.find(cp);
  if (it != inst.Glyphs.end()) return it->second;
  Glyph g;
  // Values beyond U+10FFFF and lone surrogates are treated as U+FFFD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  // A control character keeps a default Glyph with no bitmap and no source face.
  if (!IsControl(cp)) {
    Family& fam = *inst.Fam;
    bool done = false;
    auto tryFace = [&](FaceFile* face) {
      if (done || !face || !face->Face) return;
      FT_UInt gi = FT_Get_Char_Index(face->Face, cp);
      if (gi == 0) return;
      // Synthesis is decided per face, so a fallback that is itself bold or italic is not
      // emboldened or slanted again.
      bool synthBold = fam.WantBold && !face->RealBold;
      bool synthItalic = fam.WantItalic && !face->RealItalic;
      done = Render(face, gi, inst.Ppem, synthBold, synthItalic, g);
    };
    tryFace(fam.Primary);
    if (!done && IsCjk(cp)) tryFace(CjkFace(fam.WantBold, fam.WantItalic));
    if (!done) {
      // The fallback list is loaded once per family, on the first miss.
      if (!fam.FallbacksLoaded) LoadFallbacks(fam);
      for (FallbackEntry& e : fam.Fallbacks) {
        if (!FcCharSetHasChar(e.Charset, cp)) continue;
        if (!e.Face) e.Face = OpenFace(e.Path, e.Index);
        tryFace(e.Face);
        if (done) break;
      }
    }
    // For any other code point the replacement glyph is copied in. After this, done is false only
    // when cp is U+FFFD itself.
    if (!done && cp != 0xFFFD) {
      // Nothing installed has it: draw what the font draws for an unknown character.
      g = GlyphFor(inst, 0xFFFD);
      done = true;
    }
    // If U+FFFD is missing everywhere, glyph index 0 of the primary face is drawn. If that fails
    // too, g stays empty.
    if (!done && fam.Primary && fam.Primary->Face) {
      done = Render(fam.Primary, 0, inst.Ppem, fam.SynthBold, fam.SynthItalic, g);
    }
  }
  ++CachedGlyphs;
  // Estimated size: the bitmap bytes plus 64 for the entry. TrimCaches compares it with its limit.
  CachedBytes += static_cast<long>(g.Bits.size()) + 64;
  return inst.Glyphs.emplace(cp, std::move(g)).first->second;
}

void Engine::TrimCaches() {
  // Every instance's glyphs are dropped at once when either limit is reached. Instances and faces
  // stay, so instance pointers remain valid but Glyph references do not. InstanceOf calls this
  // before the current call takes any glyph.
  if (CachedGlyphs < kGlyphCacheLimit && CachedBytes < kGlyphCacheBytes) return;
  for (auto& [key, inst] : FInstances) inst->Glyphs.clear();
  CachedGlyphs = 0;
  CachedBytes = 0;
}

// ---------------------------------------------------------------------------------------------
// Blending coverage onto pixels.

// Coverage is boosted a little before blending in sRGB: light text on a dark ground thins out
// with plain linear coverage, dark text less so. This keeps stems solid at 11-12 px.
struct CoverageTables {
  uint8_t Dark[256];
  uint8_t Light[256];
  // Dark uses exponent 1/1.2 and Light 1/1.45, so coverage 128 becomes about 144 and 159. 0 and
  // 255 map to themselves.
  CoverageTables() {
    for (int i = 0; i < 256; ++i) {
      double c = i / 255.0;
      Dark[i] = static_cast<uint8_t>(std::lround(std::pow(c, 1.0 / 1.2) * 255.0));
      Light[i] = static_cast<uint8_t>(std::lround(std::pow(c, 1.0 / 1.45) * 255.0));
    }
  }
};

const CoverageTables& Tables() {
  // Built once, on first use; C++11 makes the initialisation of a function-local static
  // thread-safe.
  static const CoverageTables tables;
  return tables;
}

inline uint8_t Mix(uint8_t dst, uint8_t src, unsigned a) {
  // This is a rounded division by 255: v + (v >> 8), then >> 8. For src 255, dst 0 and a 255, v is
  // 65153 and the result is 255.
  unsigned v = src * a + dst * (255 - a) + 128;
  return static_cast<uint8_t>((v + (v >> 8)) >> 8);
}

// The target bitmap in device pixels. Channels are stored blue, green, red, with a fourth byte on
// 32-bit surfaces.
struct Surface {
  uint8_t* Bits = nullptr;  // row 0 = top
  int Stride = 0;
  int Width = 0;
  int Height = 0;
  int Bpp = 3;  // bytes per pixel
};

// The text colour plus the coverage table DrawRun chose for it. Lut must be set whenever BlendMask
// gets a mask.
struct Paint {
  uint8_t R = 0, G = 0, B = 0;
  const uint8_t* Lut = nullptr;
};

// Blends coverage rows over the destination inside one clip rectangle (device coordinates). Like
// every other drawing operation, text leaves 0 in the alpha byte of 32-bit surfaces it touches.
void BlendMask(const Surface& s, const TRect& clip, int x, int y, int w, int h, const uint8_t* mask,
               int maskStride, const Paint& p) {
  // The box is cut to the clip rectangle and to the surface, so no write lands outside the bitmap.
  TRect r = TRect(x, y, x + w, y + h).Intersected(clip).Intersected(TRect(0, 0, s.Width, s.Height));
  if (r.IsEmpty()) return;
  for (int row = r.Top; row < r.Bottom; ++row) {
    // The mask pointer skips the rows and columns cut off at the top and left. A null mask paints
    // solid, which is how the underline bars are drawn.
    const uint8_t* m =
        mask ? mask + static_cast<size_t>(row - y) * maskStride + (r.Left - x) : nullptr;
    uint8_t* d = s.Bits + static_cast<size_t>(row) * s.Stride + static_cast<size_t>(r.Left) * s.Bpp;
    for (int col = r.Left; col < r.Right; ++col, d += s.Bpp) {
      unsigned a = m ? p.Lut[*m++] : 255;
      if (a == 0) continue;
      if (a == 255) {
        d[0] = p.B;
        d[1] = p.G;
        d[2] = p.R;
        if (s.Bpp == 4) d[3] = 0;
      } else {
        d[0] = Mix(d[0], p.B, a);
        d[1] = Mix(d[1], p.G, a);
        d[2] = Mix(d[2], p.R, a);
        if (s.Bpp == 4) d[3] = 0;
      }
    }
  }
}

}  // namespace font_engine

using namespace font_engine;

// ---------------------------------------------------------------------------------------------
// Canvas glue

namespace {

// Only the font's name, height and style bits are carried over; colour is passed to drawing
// separately.
FontRequest RequestOf(const TFont& font) {
  FontRequest r;
  r.Name = font.Name();
  r.Height = font.Height();
  TFontStyles st = font.Style();
  r.Bold = st.Contains(fsBold);
  r.Italic = st.Contains(fsItalic);
  r.Underline = st.Contains(fsUnderline);
  r.StrikeOut = st.Contains(fsStrikeOut);
  return r;
}

LtFontInstance* InstanceOf(const TFont& font) {
  Engine& e = Engine::Get();
  // The glyph cache is trimmed before the instance lookup. Callers already hold the engine lock.
  e.TrimCaches();
  return e.Instance(RequestOf(font));
}

// Decodes into a reusable buffer; malformed bytes become U+FFFD one byte at a time.
void Decode(std::string_view utf8, std::u32string& out) {
  out.clear();
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[pos]);
    // ASCII takes a fast path. Other bytes go to Utf8Next, which must advance pos or the loop
    // would not end.
    if (c < 0x80) {
      out.push_back(c);
      ++pos;
    } else {
      out.push_back(Utf8Next(utf8, pos));
    }
  }
}

// Draws one line of code points with its top at y. x and y are logical coordinates and are shifted
// by the canvas origin.
void DrawRun(TCanvas& canvas, int x, int y, std::u32string_view text, LtFontInstance& inst,
             TColor color, bool underline, bool strikeOut) {
  TBitmap* target = canvas.Target();
  // With no target, an empty target or an empty clip, nothing is drawn.
  if (!target || target->Width() <= 0 || target->Height() <= 0) return;
  Engine& e = Engine::Get();
  const TRegion& clip = canvas.ScaledClip();
  if (clip.IsEmpty()) return;
  TColor rgb = ColorToRGB(color);
  Paint paint;
  paint.R = static_cast<uint8_t>(GetRValue(rgb));
  paint.G = static_cast<uint8_t>(GetGValue(rgb));
  paint.B = static_cast<uint8_t>(GetBValue(rgb));
  // The weights are Rec. 601 luma. A colour below 160 uses the milder Dark boost, and a lighter
  // one uses the stronger Light table.
  int luminance = (paint.R * 299 + paint.G * 587 + paint.B * 114) / 1000;
  paint.Lut = luminance < 160 ? Tables().Dark : Tables().Light;
  Surface s;
  s.Bits = target->ScanLine(0);
  s.Stride = target->RowStride();
  s.Width = target->DeviceWidth();
  s.Height = target->DeviceHeight();
  s.Bpp = target->BytesPerPixel();

  // On a scaled surface the glyphs are rendered anew at the device size, not enlarged; each one
  // starts where its logical pen position lands, so the text keeps the width it was measured at.
  const double scale = target->Scale();
  LtFontInstance* device = &inst;
  if (scale != 1.0) {
    FontRequest req = inst.Req;
    // The device instance is a separate cached request at the scaled height, so glyphs are
    // rasterised at the size they are shown.
    req.Height = LtScaleEdge(req.Height, scale);
    device = e.Instance(req);
  }
  TPoint org = canvas.Origin();
  // The baseline in device pixels: the scaled top plus the device instance's ascent.
  const int baseline = LtScaleEdge(y + org.Y, scale) + device->Metrics.Ascent;
  int pen = x + org.X;  // logical
  const int start = LtScaleEdge(pen, scale);
  const TRect bounds = clip.Bounds();
  const std::vector<TRect>& rects = clip.Rects();
  for (char32_t cp : text) {
    const Glyph& g = e.GlyphFor(*device, cp);
    // Advances come from the logical instance, so the pen moves exactly as LtMeasureText measured.
    // Each glyph's left edge is then scaled from that pen.
    const int advance = device == &inst ? g.Advance : e.GlyphFor(inst, cp).Advance;
    if (g.Width > 0 && g.Height > 0) {
      int gx = LtScaleEdge(pen, scale) + g.Left;
      int gy = baseline - g.Top;
      TRect box(gx, gy, gx + g.Width, gy + g.Height);
      // A quick test against the clip bounds comes before the walk over the rectangles.
      if (box.IntersectsWith(bounds)) {
        for (const TRect& r : rects) {
          // This relies on the rectangles being ordered by top. Once one starts below the glyph,
          // none of the rest can meet it.
          if (r.Top >= box.Bottom) break;
          BlendMask(s, r, gx, gy, g.Width, g.Height, g.Bits.data(), g.Width, paint);
        }
      }
    }
    pen += advance;
  }
  const int end = LtScaleEdge(pen, scale);
  // Bars run from the scaled start to the scaled end of the run, painted solid over every clip
  // rectangle.
  auto line = [&](int top, int thickness) {
    TRect bar(start, top, end, top + thickness);
    if (bar.IsEmpty() || !bar.IntersectsWith(bounds)) return;
    for (const TRect& r : rects)
      BlendMask(s, r, bar.Left, bar.Top, bar.Width(), bar.Height(), nullptr, 0, paint);
  };
  const LtFontMetrics& m = device->Metrics;
  // The underline sits below the baseline and the strike-out above it, both using the device
  // instance's metrics.
  if (underline) line(baseline + m.UnderlineOffset, m.UnderlineThickness);
  if (strikeOut) line(baseline - m.StrikeOffset, m.StrikeThickness);
}

}  // namespace

// The width is the plain sum of advances, with no kerning. The height is the instance's cell
// height, whatever the string contains.
TSize LtMeasureText(const TFont& font, std::string_view utf8) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  LtFontInstance* inst = InstanceOf(font);
  int width = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[pos]);
    char32_t cp = c < 0x80 ? (++pos, c) : Utf8Next(utf8, pos);
    width += e.GlyphFor(*inst, cp).Advance;
  }
  return {width, inst->Metrics.Height};
}

void LtDrawTextLine(TCanvas& canvas, int x, int y, std::string_view utf8, const TFont& font,
                    TColor color) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  LtFontInstance* inst = InstanceOf(font);
  // The buffer is reused per thread so repeated draws do not reallocate. The engine lock is held
  // while it is filled and read.
  thread_local std::u32string text;
  Decode(utf8, text);
  TFontStyles st = font.Style();
  DrawRun(canvas, x, y, text, *inst, color, st.Contains(fsUnderline), st.Contains(fsStrikeOut));
}

int LtFontHeight(const TFont& font) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  return InstanceOf(font)->Metrics.Height;
}

const LtFontInstance* LtGetFontInstance(const TFont& font) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  return InstanceOf(font);
}

const LtFontMetrics& LtGetFontMetrics(const LtFontInstance* inst) {
  // Takes no lock. In this file, Metrics is written only while an instance is built in Instance.
  return inst->Metrics;
}

LtFontMetrics LtGetFontMetrics(const TFont& font) {
  return LtGetFontInstance(font)->Metrics;
}

int LtCharAdvance(const LtFontInstance* inst, char32_t cp) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  // const_cast because a lookup may add the glyph to the instance's cache.
  return e.GlyphFor(const_cast<LtFontInstance&>(*inst), cp).Advance;
}

void LtCharAdvances(const LtFontInstance* inst, std::u32string_view text, int* out) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  for (char32_t cp : text) *out++ = e.GlyphFor(const_cast<LtFontInstance&>(*inst), cp).Advance;
}

int LtTextWidth(const LtFontInstance* inst, std::u32string_view text) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  int width = 0;
  for (char32_t cp : text) width += e.GlyphFor(const_cast<LtFontInstance&>(*inst), cp).Advance;
  return width;
}

void LtDrawChars(TCanvas& canvas, int x, int y, std::u32string_view text,
                 const LtFontInstance* inst, TColor color, bool underline, bool strikeOut) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  DrawRun(canvas, x, y, text, const_cast<LtFontInstance&>(*inst), color, underline, strikeOut);
}

std::string LtFaceFileFor(const LtFontInstance* inst, char32_t cp) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  const Glyph& g = e.GlyphFor(const_cast<LtFontInstance&>(*inst), cp);
  // The path of the face the glyph came from after fallback. It is empty for control characters
  // and for a glyph nothing could render.
  return g.Source ? g.Source->Path : std::string();
}

std::string LtPrimaryFamily(const LtFontInstance* inst) {
  // Reads the family without taking the engine lock, as do the three accessors below.
  return inst->Fam->Primary ? inst->Fam->Primary->Family : std::string();
}

bool LtIsSyntheticBold(const LtFontInstance* inst) {
  return inst->Fam->SynthBold;
}
bool LtIsSyntheticItalic(const LtFontInstance* inst) {
  return inst->Fam->SynthItalic;
}
int LtEmPixels(const LtFontInstance* inst) {
  return inst->Ppem;
}

LtTextCacheStats LtGetTextCacheStats() {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> guard(e.Lock);
  LtTextCacheStats s;
  // GlyphsRendered and FacesOpened only grow, while CachedGlyphs counts only since the last trim.
  s.GlyphsRendered = e.GlyphsRendered;
  s.FacesOpened = e.FacesOpened;
  s.CachedGlyphs = e.CachedGlyphs;
  return s;
}
