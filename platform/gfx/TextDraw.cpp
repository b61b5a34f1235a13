#include "platform/gfx/TextDraw.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/gfx/FontEngine.h"

namespace {

constexpr int kTabChars = 8;

// One line as it will be drawn: its characters (prefixes already removed) and the index of the
// character to underline as the mnemonic, or -1.
struct Line {
  std::u32string Text;
  int Mnemonic = -1;
  int Width = 0;
};

struct Layout {
  const LtFontInstance* Font = nullptr;
  bool ExpandTabs = false;
  int TabWidth = 8;

  int Advance(char32_t c) const { return LtCharAdvance(Font, c); }
  int NextX(int x, char32_t c, int advance) const {
    return (c == '\t' && ExpandTabs) ? (x / TabWidth + 1) * TabWidth : x + advance;
  }
  void Advances(std::u32string_view s, std::vector<int>& out) const {
    out.resize(s.size());
    if (!s.empty()) LtCharAdvances(Font, s, out.data());
  }
  // out[i] = pen position before character i, out[size] = width; tab stops count from the line
  // start.
  void Positions(std::u32string_view s, std::vector<int>& out) const {
    std::vector<int> adv;
    Advances(s, adv);
    out.resize(s.size() + 1);
    int x = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      out[i] = x;
      x = NextX(x, s[i], adv[i]);
    }
    out[s.size()] = x;
  }
  int XAt(std::u32string_view s, size_t n) const {
    std::vector<int> pos;
    Positions(s.substr(0, std::min(n, s.size())), pos);
    return pos.back();
  }
  int Width(std::u32string_view s) const { return XAt(s, s.size()); }
};

bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000;
}

bool IsWide(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that must not start a line, and openers that must not end one.
bool NoBreakBefore(char32_t c) {
  static const std::u32string closers = U"，。、；：？！）】》」』〕〉’”…·,.;:?!)]}%";
  return closers.find(c) != std::u32string::npos;
}
bool NoBreakAfter(char32_t c) {
  static const std::u32string openers = U"（【《「『〔〈‘“([{";
  return openers.find(c) != std::u32string::npos;
}

// A line may break before s[i] (i > 0) between two characters of which one is Chinese.
bool CanBreakBetween(const std::u32string& s, size_t i) {
  char32_t a = s[i - 1], b = s[i];
  if (!(IsWide(a) || IsWide(b))) return false;
  return !NoBreakBefore(b) && !NoBreakAfter(a);
}

// Removes '&' prefixes: "&&" is one '&', "&x" marks x. The last marked character is the mnemonic.
void StripPrefixes(const std::u32string& in, bool prefixes, std::u32string& out,
                   std::vector<bool>& marked) {
  out.clear();
  marked.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (prefixes && in[i] == '&') {
      if (i + 1 >= in.size()) break;  // a lone trailing '&' draws nothing
      ++i;
      out.push_back(in[i]);
      marked.push_back(in[i] != '&');
      continue;
    }
    out.push_back(in[i]);
    marked.push_back(false);
  }
}

// Splits the text at line breaks; a break at the very end adds no empty line.
void SplitParagraphs(const std::u32string& s, const std::vector<bool>& marked, bool singleLine,
                     std::vector<Line>& out) {
  Line cur;
  auto flush = [&] {
    out.push_back(std::move(cur));
    cur = Line();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (!singleLine && (c == '\r' || c == '\n')) {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      flush();
      continue;
    }
    if (marked[i]) cur.Mnemonic = static_cast<int>(cur.Text.size());
    cur.Text.push_back(c);
  }
  if (!cur.Text.empty() || out.empty()) flush();
}

// Breaks one paragraph into lines no wider than maxWidth where the text allows it.
void WrapParagraph(const Layout& lay, const Line& para, int maxWidth, std::vector<Line>& out) {
  const std::u32string& s = para.Text;
  if (s.empty()) {
    out.push_back(para);
    return;
  }
  std::vector<int> adv;
  lay.Advances(s, adv);
  size_t pos = 0;
  const size_t n = s.size();
  while (pos < n) {
    // Extend char by char; remember the last place the line could end.
    int x = 0;
    size_t i = pos;
    size_t lastBreak = std::string::npos;  // line = [pos, lastBreak)
    for (; i < n; ++i) {
      char32_t c = s[i];
      if (i > pos && (IsSpace(c) || CanBreakBetween(s, i))) lastBreak = i;
      int nx = lay.NextX(x, c, adv[i]);
      if (nx > maxWidth && !IsSpace(c) && i > pos) break;
      x = nx;
    }
    size_t end;
    if (i >= n) {
      end = n;
    } else if (lastBreak != std::string::npos) {
      end = lastBreak;
    } else {
      // One word wider than the line: keep it whole, up to its next break opportunity.
      end = i;
      while (end < n && !IsSpace(s[end]) && !CanBreakBetween(s, end)) ++end;
    }
    size_t trimmed = end;
    while (trimmed > pos && IsSpace(s[trimmed - 1])) --trimmed;
    Line line;
    line.Text = s.substr(pos, trimmed - pos);
    if (para.Mnemonic >= static_cast<int>(pos) && para.Mnemonic < static_cast<int>(trimmed))
      line.Mnemonic = para.Mnemonic - static_cast<int>(pos);
    out.push_back(std::move(line));
    pos = end;
    while (pos < n && IsSpace(s[pos])) ++pos;  // the spaces at a break are not drawn
  }
}

// Cuts the line so that it and "..." fit in maxWidth.
void EndEllipsis(const Layout& lay, Line& line, int maxWidth) {
  std::vector<int> pos;
  lay.Positions(line.Text, pos);
  if (pos.back() <= maxWidth) return;
  const std::u32string dots = U"...";
  const int dotsWidth = lay.Width(dots);
  size_t keep = line.Text.size();
  while (keep > 0 && pos[keep] + dotsWidth > maxWidth) --keep;
  while (keep > 0 && IsSpace(line.Text[keep - 1])) --keep;
  line.Text = line.Text.substr(0, keep) + dots;
  if (line.Mnemonic >= static_cast<int>(keep)) line.Mnemonic = -1;
}

// Keeps the last path component whole and shortens the part before it: "/usr/.../file.txt".
void PathEllipsis(const Layout& lay, Line& line, int maxWidth) {
  if (lay.Width(line.Text) <= maxWidth) return;
  const std::u32string& s = line.Text;
  size_t slash = s.find_last_of(U"/\\");
  if (slash == std::u32string::npos || slash == 0) {
    EndEllipsis(lay, line, maxWidth);
    return;
  }
  const std::u32string tail = s.substr(slash);
  const std::u32string dots = U"...";
  std::vector<int> pos;
  lay.Positions(std::u32string_view(s).substr(0, slash), pos);
  const int rest = lay.Width(dots + tail);
  size_t keep = slash;
  while (keep > 0 && pos[keep] + rest > maxWidth) --keep;
  std::u32string result = s.substr(0, keep) + dots + tail;
  if (lay.Width(result) > maxWidth) {
    // Even the file name alone is too wide: end-ellipsise what is left.
    line.Text = dots + tail;
    line.Mnemonic = -1;
    EndEllipsis(lay, line, maxWidth);
    return;
  }
  line.Text = std::move(result);
  line.Mnemonic = -1;
}

}  // namespace

int DrawText(HDC dc, std::string_view text, TRect& rect, UINT format) {
  if (!dc) return 0;
  TCanvas& canvas = *dc;
  TFont& font = *canvas.Font();
  Layout lay;
  lay.Font = LtGetFontInstance(font);
  const LtFontMetrics& fm = LtGetFontMetrics(lay.Font);
  lay.ExpandTabs = (format & DT_EXPANDTABS) != 0;
  lay.TabWidth = std::max(1, kTabChars * fm.AveCharWidth);
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  const bool calcOnly = (format & DT_CALCRECT) != 0;
  const int lineHeight = fm.Height;

  if (text.empty()) {
    if (calcOnly) {
      rect.Right = rect.Left;
      rect.Bottom = rect.Top;
    }
    return 0;
  }

  std::u32string decoded = Utf8ToUtf32(text), stripped;
  std::vector<bool> marked;
  StripPrefixes(decoded, (format & DT_NOPREFIX) == 0, stripped, marked);
  std::vector<Line> paragraphs, lines;
  SplitParagraphs(stripped, marked, singleLine, paragraphs);

  const int maxWidth = rect.Width();
  if ((format & DT_WORDBREAK) && !singleLine) {
    for (const Line& p : paragraphs) WrapParagraph(lay, p, maxWidth, lines);
  } else {
    lines = std::move(paragraphs);
  }
  for (Line& line : lines) {
    if (format & DT_PATH_ELLIPSIS)
      PathEllipsis(lay, line, maxWidth);
    else if (format & DT_END_ELLIPSIS)
      EndEllipsis(lay, line, maxWidth);
    line.Width = lay.Width(line.Text);
  }

  const int total = lineHeight * static_cast<int>(lines.size());
  int top = rect.Top;
  if (singleLine) {
    if (format & DT_VCENTER)
      top = rect.Top + (rect.Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = rect.Bottom - lineHeight;
  }
  const int result =
      (singleLine && (format & (DT_VCENTER | DT_BOTTOM))) ? top + total - rect.Top : total;

  if (calcOnly) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.Width);
    rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + total;
    return result;
  }

  const bool clip = (format & DT_NOCLIP) == 0;
  int saved = 0;
  if (clip) {
    saved = canvas.SaveDC();
    canvas.IntersectClipRect(rect);
  }
  const TColor color = font.Color();
  const bool opaque = canvas.Brush()->Style() != bsClear;
  const TColor back = canvas.Brush()->Color();
  const bool mnemonics = (format & (DT_NOPREFIX | DT_HIDEPREFIX)) == 0;
  const bool underline = font.Style().Contains(fsUnderline);
  const bool strike = font.Style().Contains(fsStrikeOut);
  int y = top;
  for (const Line& line : lines) {
    int x = rect.Left;
    if (format & DT_CENTER)
      x = rect.Left + (maxWidth - line.Width) / 2;
    else if (format & DT_RIGHT)
      x = rect.Right - line.Width;
    if (opaque && line.Width > 0)
      canvas.FillSolidRect(TRect(x, y, x + line.Width, y + lineHeight), back);
    if (lay.ExpandTabs && line.Text.find(U'\t') != std::u32string::npos) {
      // Each run between tabs starts at its tab stop.
      size_t start = 0;
      while (start <= line.Text.size()) {
        size_t tab = line.Text.find(U'\t', start);
        size_t stop = tab == std::u32string::npos ? line.Text.size() : tab;
        int runX = x + lay.XAt(line.Text, start);
        std::u32string_view run(line.Text.data() + start, stop - start);
        LtDrawChars(canvas, runX, y, run, lay.Font, color, underline, strike);
        if (tab == std::u32string::npos) break;
        start = tab + 1;
      }
    } else {
      LtDrawChars(canvas, x, y, line.Text, lay.Font, color, underline, strike);
    }
    if (mnemonics && line.Mnemonic >= 0) {
      int mx = x + lay.XAt(line.Text, static_cast<size_t>(line.Mnemonic));
      int mw = lay.Advance(line.Text[static_cast<size_t>(line.Mnemonic)]);
      int uy = y + fm.Ascent + fm.UnderlineOffset;
      canvas.FillSolidRect(TRect(mx, uy, mx + mw, uy + fm.UnderlineThickness), ColorToRGB(color));
    }
    y += lineHeight;
  }
  if (clip) canvas.RestoreDC(saved);
  return result;
}
