#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cwctype>

#include "platform/gfx/FontEngine.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"

namespace {
constexpr UINT_PTR kCaretTimer = 0x7E01;
constexpr UINT kBlinkMs = 530;

char32_t ApplyCase(char32_t c, TEditCharCase cc) {
  if (cc == ecUpperCase && c < 0x10000)
    return static_cast<char32_t>(std::towupper(static_cast<wint_t>(c)));
  if (cc == ecLowerCase && c < 0x10000)
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
  return c;
}
}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  FColor = clWindow;
  FBrush.SetColor(FColor);
  FTabStop = true;
  FCursor = crIBeam;
  FWidth = 121;
  FHeight = 21;
}

TCustomEdit::~TCustomEdit() {
  DestroyHandle();
}

void TCustomEdit::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  P.Style |= ES_AUTOHSCROLL | WS_TABSTOP;
  P.Style |= FEditAlignment == taCenter         ? ES_CENTER
             : FEditAlignment == taRightJustify ? ES_RIGHT
                                                : ES_LEFT;
  if (FPasswordChar) P.Style |= ES_PASSWORD;
  if (FReadOnly) P.Style |= ES_READONLY;
  if (!FHideSelection) P.Style |= ES_NOHIDESEL;
  if (FCharCase == ecUpperCase) P.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) P.Style |= ES_LOWERCASE;
  if (FBorderStyle == ebsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
  P.WindowClass.hCursor = LoadCursor(nullptr, IDC_IBEAM);
}

// --- text and selection
// ----------------------------------------------------------------------------

const std::string& TCustomEdit::GetText() {
  FTextCache = Utf32ToUtf8(FEditText);
  return FTextCache;
}

void TCustomEdit::SetTextInternal(std::string_view Value) {
  std::u32string t = Utf8ToUtf32(Value);
  if (FCharCase != ecNormal)
    for (char32_t& c : t) c = ApplyCase(c, FCharCase);
  if (t == FEditText) return;
  FEditText = t;
  FAnchor = FCaret = 0;
  FScrollX = 0;
  FCanUndo = false;
  FModified = false;
  FTypingRun = false;
  Invalidate();
  Change();
}

int TCustomEdit::SelStart() const {
  return std::min(FAnchor, FCaret);
}
int TCustomEdit::SelLength() const {
  return std::abs(FCaret - FAnchor);
}

void TCustomEdit::SetSelStart(int Value) {
  int n = static_cast<int>(FEditText.size());
  Value = std::clamp(Value, 0, n);
  SetSel(Value, Value);
}

void TCustomEdit::SetSelLength(int Value) {
  int n = static_cast<int>(FEditText.size());
  int s = SelStart();
  SetSel(s, std::clamp(s + Value, 0, n));
}

std::string TCustomEdit::SelText() const {
  return Utf32ToUtf8(
      FEditText.substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength())));
}

void TCustomEdit::SetSelText(const std::string& Value) {
  ReplaceSelection(Utf8ToUtf32(Value), false);
}

void TCustomEdit::SelectAll() {
  SetSel(0, static_cast<int>(FEditText.size()));
}
void TCustomEdit::ClearSelection() {
  Perform(WM_CLEAR);
}
void TCustomEdit::CopyToClipboard() {
  Perform(WM_COPY);
}
void TCustomEdit::CutToClipboard() {
  Perform(WM_CUT);
}
void TCustomEdit::PasteFromClipboard() {
  Perform(WM_PASTE);
}
void TCustomEdit::Undo() {
  Perform(WM_UNDO);
}

void TCustomEdit::SetMaxLength(int Value) {
  FMaxLength = std::max(0, Value);
}

void TCustomEdit::SetPasswordChar(char32_t Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  RecreateWnd();
  Invalidate();
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (HandleAllocated()) {
    LONG_PTR st = GetWindowLong(FHandle, GWL_STYLE);
    SetWindowLong(FHandle, GWL_STYLE,
                  Value ? (st | ES_READONLY) : (st & ~static_cast<LONG_PTR>(ES_READONLY)));
  }
}

void TCustomEdit::SetHideSelection(bool Value) {
  FHideSelection = Value;
  Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  FCharCase = Value;
  if (Value != ecNormal) {
    std::u32string t = FEditText;
    for (char32_t& c : t) c = ApplyCase(c, Value);
    if (t != FEditText) {
      FEditText = t;
      Invalidate();
      Change();
    }
  }
}

void TCustomEdit::SetEditAlignment(TAlignment Value) {
  if (FEditAlignment == Value) return;
  FEditAlignment = Value;
  RecreateWnd();
  Invalidate();
}

void TCustomEdit::SetBorderStyle(TEditBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::DoEnter() {
  if (FAutoSelect && !FSelecting) SelectAll();
  TWinControl::DoEnter();
}

std::u32string TCustomEdit::Display() const {
  if (FPasswordChar) return std::u32string(FEditText.size(), FPasswordChar);
  return FEditText;
}

int TCustomEdit::PrefixWidth(int Index) {
  std::u32string d = Display();
  Index = std::clamp(Index, 0, static_cast<int>(d.size()));
  const LtFontInstance* inst = LtGetFontInstance(*Font());
  return LtTextWidth(inst, std::u32string_view(d).substr(0, static_cast<size_t>(Index)));
}

TRect TCustomEdit::TextRect() {
  TRect r = FRectSet ? FRect : ClientRect();
  r.Left += FLeftMargin;
  r.Right -= FRightMargin;
  if (r.Right < r.Left) r.Right = r.Left;
  return r;
}

namespace {
int AlignOffset(TAlignment a, int textW, int rectW) {
  if (textW >= rectW) return 0;
  if (a == taCenter) return (rectW - textW) / 2;
  if (a == taRightJustify) return rectW - textW - 1;
  return 0;
}
}  // namespace

int TCustomEdit::CaretX() {
  TRect r = TextRect();
  int total = PrefixWidth(static_cast<int>(FEditText.size()));
  return r.Left + AlignOffset(FEditAlignment, total, r.Width()) + PrefixWidth(FCaret) - FScrollX;
}

int TCustomEdit::PosFromX(int X) {
  TRect r = TextRect();
  int total = PrefixWidth(static_cast<int>(FEditText.size()));
  int base = r.Left + AlignOffset(FEditAlignment, total, r.Width()) - FScrollX;
  // Prefix widths grow with the prefix: search for the first boundary at or right of X, so that a
  // click in a long text costs a few measurements, not one per character.
  int lo = 0, hi = static_cast<int>(FEditText.size());
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (base + PrefixWidth(mid) < X)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo > 0 &&
      std::abs(X - (base + PrefixWidth(lo - 1))) <= std::abs(X - (base + PrefixWidth(lo))))
    return lo - 1;
  return lo;
}

void TCustomEdit::ScrollToCaret() {
  TRect r = TextRect();
  int w = r.Width();
  int total = PrefixWidth(static_cast<int>(FEditText.size()));
  if (total < w) {
    FScrollX = 0;
    return;
  }
  int cx = PrefixWidth(FCaret);
  if (cx - FScrollX > w - 1) FScrollX = std::min(cx - w + 1 + w / 4, total - w + 1);
  if (cx - FScrollX < 0) FScrollX = std::max(0, cx - w / 4);
  FScrollX = std::clamp(FScrollX, 0, std::max(0, total - w + 1));
}

void TCustomEdit::ShowCaretNow() {
  FCaretOn = true;
  if (HandleAllocated() && Focused()) SetTimer(FHandle, kCaretTimer, kBlinkMs, nullptr);
}

void TCustomEdit::SetSel(int Anchor, int Caret) {
  int n = static_cast<int>(FEditText.size());
  Anchor = std::clamp(Anchor, 0, n);
  Caret = std::clamp(Caret, 0, n);
  if (Anchor == FAnchor && Caret == FCaret) return;
  FAnchor = Anchor;
  FCaret = Caret;
  FTypingRun = false;
  ScrollToCaret();
  ShowCaretNow();
  Invalidate();
}

void TCustomEdit::SaveUndo(bool Typing) {
  if (Typing && FTypingRun && FCanUndo) return;  // one undo step for a run of typing
  FUndoText = FEditText;
  FUndoAnchor = FAnchor;
  FUndoCaret = FCaret;
  FCanUndo = true;
  FTypingRun = Typing;
}

void TCustomEdit::Edited() {
  FModified = true;
  ScrollToCaret();
  ShowCaretNow();
  Invalidate();
  Change();
}

void TCustomEdit::ReplaceSelection(std::u32string_view Text, bool Typing) {
  std::u32string ins(Text);
  if (FCharCase != ecNormal)
    for (char32_t& c : ins) c = ApplyCase(c, FCharCase);
  int s = SelStart(), len = SelLength();
  if (FMaxLength > 0) {
    int room = FMaxLength - (static_cast<int>(FEditText.size()) - len);
    if (room <= 0 && !ins.empty()) {
      MessageBeep(0);
      return;
    }
    if (static_cast<int>(ins.size()) > room) ins.resize(static_cast<size_t>(std::max(0, room)));
  }
  if (ins.empty() && len == 0) return;
  SaveUndo(Typing);
  FEditText.replace(static_cast<size_t>(s), static_cast<size_t>(len), ins);
  FAnchor = FCaret = s + static_cast<int>(ins.size());
  FTypingRun = Typing;
  Edited();
}

void TCustomEdit::DeleteRange(int From, int To) {
  if (From > To) std::swap(From, To);
  int n = static_cast<int>(FEditText.size());
  From = std::clamp(From, 0, n);
  To = std::clamp(To, 0, n);
  if (From == To) return;
  SaveUndo(false);
  FEditText.erase(static_cast<size_t>(From), static_cast<size_t>(To - From));
  FAnchor = FCaret = From;
  FTypingRun = false;
  Edited();
}

bool TCustomEdit::IsWordChar(char32_t c) const {
  if (c >= 0x2E80) return true;  // CJK: each run counts as a word
  return std::iswalnum(static_cast<wint_t>(c)) || c == '_';
}

void TCustomEdit::StartBlink() {
  if (HandleAllocated()) SetTimer(FHandle, kCaretTimer, kBlinkMs, nullptr);
  FCaretOn = true;
}

// --- painting
// --------------------------------------------------------------------------------------

void TCustomEdit::PaintEdit(HDC DC) {
  TRect client = ClientRect();
  TRect r = TextRect();
  std::u32string d = Display();
  const LtFontInstance* inst = LtGetFontInstance(*Font());
  int total = LtTextWidth(inst, d);
  int base = r.Left + AlignOffset(FEditAlignment, total, r.Width()) - FScrollX;
  int s = SelStart(), e = s + SelLength();
  bool focused = Focused();
  bool showSel = s != e && (focused || !FHideSelection);
  TColor fg = FEnabled ? ColorToRGB(Font()->Color()) : ColorToRGB(clGrayText);
  int lineH = LtFontHeight(*Font());
  int saved = DC->SaveDC();
  DC->IntersectClipRect(TRect(r.Left, client.Top, r.Right, client.Bottom));
  DC->Font()->Assign(Font());
  DC->Brush()->SetStyle(bsClear);
  auto run = [&](int from, int to, TColor color, bool selected) {
    if (from >= to) return;
    int x0 = base + LtTextWidth(inst, std::u32string_view(d).substr(0, static_cast<size_t>(from)));
    int x1 = base + LtTextWidth(inst, std::u32string_view(d).substr(0, static_cast<size_t>(to)));
    if (selected) DC->FillSolidRect(TRect(x0, r.Top, x1, r.Top + lineH), ColorToRGB(clHighlight));
    LtDrawTextLine(*DC, x0, r.Top,
                   Utf32ToUtf8(d.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))),
                   *Font(), color);
  };
  int n = static_cast<int>(d.size());
  if (showSel) {
    run(0, s, fg, false);
    run(s, e, ColorToRGB(clHighlightText), true);
    run(e, n, fg, false);
  } else {
    run(0, n, fg, false);
  }
  if (focused && FCaretOn && s == e) {
    int cx =
        base + LtTextWidth(inst, std::u32string_view(d).substr(0, static_cast<size_t>(FCaret)));
    cx = std::clamp(cx, r.Left, std::max(r.Left, r.Right - 1));
    DC->FillSolidRect(TRect(cx, r.Top, cx + 1, r.Top + lineH), fg);
  }
  DC->RestoreDC(saved);
}

// --- the edit window's behaviour
// --------------------------------------------------------------------

void TCustomEdit::DefaultHandler(TMessage& M) {
  int n = static_cast<int>(FEditText.size());
  bool readOnly =
      HandleAllocated() ? (GetWindowLong(FHandle, GWL_STYLE) & ES_READONLY) != 0 : FReadOnly;
  switch (M.Msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = reinterpret_cast<HDC>(M.WParam);
      bool own = !dc;
      if (own) dc = BeginPaint(FHandle, &ps);
      PaintEdit(dc);
      if (own) EndPaint(FHandle, &ps);
      return;
    }
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
      return;
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(M.LParam);
      SetTextInternal(t ? t : "");
      M.Result = TRUE;
      return;
    }
    case WM_GETTEXTLENGTH:
      M.Result = static_cast<LRESULT>(GetText().size());
      return;
    case WM_GETTEXT:
      TControl::DefaultHandler(M);
      return;
    case WM_SETFOCUS:
      StartBlink();
      Invalidate();
      break;
    case WM_KILLFOCUS:
      if (HandleAllocated()) KillTimer(FHandle, kCaretTimer);
      FSelecting = false;
      Invalidate();
      break;
    case WM_TIMER:
      if (M.WParam == kCaretTimer) {
        FCaretOn = !FCaretOn;
        Invalidate();
        return;
      }
      break;
    case WM_SIZE:
      ScrollToCaret();
      break;
    case WM_LBUTTONDOWN: {
      if (!Focused()) {
        FSelecting = true;  // the click places the caret, not AutoSelect
        SetFocus();
      }
      int p = PosFromX(M.XPos());
      if (GetKeyState(VK_SHIFT) < 0)
        SetSel(FAnchor, p);
      else
        SetSel(p, p);
      FSelecting = true;
      if (HandleAllocated()) SetCapture(FHandle);
      return;
    }
    case WM_LBUTTONDBLCLK: {
      int p = PosFromX(M.XPos());
      int a = p, b = p;
      if (p < n && IsWordChar(FEditText[static_cast<size_t>(p)])) {
        while (a > 0 && IsWordChar(FEditText[static_cast<size_t>(a - 1)])) --a;
        while (b < n && IsWordChar(FEditText[static_cast<size_t>(b)])) ++b;
      } else if (p > 0 && IsWordChar(FEditText[static_cast<size_t>(p - 1)])) {
        while (a > 0 && IsWordChar(FEditText[static_cast<size_t>(a - 1)])) --a;
      }
      SetSel(a, b);
      return;
    }
    case WM_MOUSEMOVE:
      if (FSelecting && GetKeyState(VK_LBUTTON) < 0) SetSel(FAnchor, PosFromX(M.XPos()));
      return;
    case WM_LBUTTONUP:
      if (FSelecting) {
        FSelecting = false;
        if (HandleAllocated() && GetCapture() == FHandle) ReleaseCapture();
      }
      return;
    case WM_CAPTURECHANGED:
      FSelecting = false;
      return;
    case WM_SETCURSOR:
      if (static_cast<SHORT>(M.LParamLo()) == HTCLIENT) {
        ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
        M.Result = TRUE;
        return;
      }
      break;
    case WM_KEYDOWN: {
      bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
      auto move = [&](int to) {
        if (shift)
          SetSel(FAnchor, to);
        else
          SetSel(to, to);
      };
      auto wordLeft = [&](int p) {
        while (p > 0 && !IsWordChar(FEditText[static_cast<size_t>(p - 1)])) --p;
        while (p > 0 && IsWordChar(FEditText[static_cast<size_t>(p - 1)])) --p;
        return p;
      };
      auto wordRight = [&](int p) {
        while (p < n && IsWordChar(FEditText[static_cast<size_t>(p)])) ++p;
        while (p < n && !IsWordChar(FEditText[static_cast<size_t>(p)])) ++p;
        return p;
      };
      switch (M.WParam) {
        case VK_LEFT:
          if (!shift && FAnchor != FCaret && !ctrl)
            move(SelStart());
          else
            move(ctrl ? wordLeft(FCaret) : std::max(0, FCaret - 1));
          return;
        case VK_RIGHT:
          if (!shift && FAnchor != FCaret && !ctrl)
            move(SelStart() + SelLength());
          else
            move(ctrl ? wordRight(FCaret) : std::min(n, FCaret + 1));
          return;
        case VK_HOME:
          move(0);
          return;
        case VK_END:
          move(n);
          return;
        case VK_DELETE:
          if (shift) {
            SendMessage(FHandle, WM_CUT, 0, 0);
          } else if (!readOnly) {
            if (FAnchor != FCaret)
              SendMessage(FHandle, WM_CLEAR, 0, 0);
            else if (FCaret < n)
              DeleteRange(FCaret, ctrl ? wordRight(FCaret) : FCaret + 1);
          }
          return;
        case VK_INSERT:
          if (ctrl) SendMessage(FHandle, WM_COPY, 0, 0);
          if (shift) SendMessage(FHandle, WM_PASTE, 0, 0);
          return;
      }
      break;
    }
    case WM_CHAR: {
      char32_t c = static_cast<char32_t>(M.WParam);
      switch (c) {
        case 1:  // Ctrl+A
          SelectAll();
          return;
        case 3:  // Ctrl+C
          SendMessage(FHandle, WM_COPY, 0, 0);
          return;
        case 22:  // Ctrl+V
          SendMessage(FHandle, WM_PASTE, 0, 0);
          return;
        case 24:  // Ctrl+X
          SendMessage(FHandle, WM_CUT, 0, 0);
          return;
        case 26:  // Ctrl+Z
          SendMessage(FHandle, WM_UNDO, 0, 0);
          return;
        case 8:  // Backspace
          if (readOnly) {
            MessageBeep(0);
          } else if (FAnchor != FCaret) {
            DeleteRange(FAnchor, FCaret);
          } else if (FCaret > 0) {
            int to = FCaret;
            int from = to - 1;
            if (GetKeyState(VK_CONTROL) < 0) {
              while (from > 0 && !IsWordChar(FEditText[static_cast<size_t>(from)])) --from;
              while (from > 0 && IsWordChar(FEditText[static_cast<size_t>(from - 1)])) --from;
            }
            DeleteRange(from, to);
          }
          return;
      }
      if (c < 32 || c == 127)
        return;  // Enter, Esc, Tab and other control characters insert nothing
      if (readOnly) {
        MessageBeep(0);
        return;
      }
      ReplaceSelection(std::u32string(1, c), true);
      return;
    }
    case WM_COPY:
      if (FAnchor != FCaret && !FPasswordChar) Clipboard()->SetAsText(SelText());
      return;
    case WM_CUT:
      if (FAnchor != FCaret && !FPasswordChar && !readOnly) {
        Clipboard()->SetAsText(SelText());
        DeleteRange(FAnchor, FCaret);
      }
      return;
    case WM_CLEAR:
      if (FAnchor != FCaret && !readOnly) DeleteRange(FAnchor, FCaret);
      return;
    case WM_PASTE: {
      if (readOnly) return;
      std::string t = Clipboard()->AsText();
      // a single-line edit takes the first line of what it is given
      size_t cut = t.find_first_of("\r\n");
      if (cut != std::string::npos) t.resize(cut);
      if (!t.empty()) ReplaceSelection(Utf8ToUtf32(t), false);
      return;
    }
    case WM_UNDO:
    case EM_UNDO: {
      if (!FCanUndo) {
        M.Result = FALSE;
        return;
      }
      std::u32string t = FEditText;
      int a = FAnchor, c = FCaret;
      FEditText = FUndoText;
      FAnchor = FUndoAnchor;
      FCaret = FUndoCaret;
      FUndoText = t;
      FUndoAnchor = a;
      FUndoCaret = c;
      FTypingRun = false;
      Edited();
      M.Result = TRUE;
      return;
    }
    case EM_CANUNDO:
      M.Result = FCanUndo ? TRUE : FALSE;
      return;
    case EM_EMPTYUNDOBUFFER:
      FCanUndo = false;
      return;
    case EM_GETSEL: {
      int s = SelStart(), e = s + SelLength();
      if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = static_cast<DWORD>(s);
      if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = static_cast<DWORD>(e);
      M.Result = MAKELRESULT(s, e);
      return;
    }
    case EM_SETSEL: {
      int s = static_cast<int>(static_cast<intptr_t>(M.WParam));
      int e = static_cast<int>(M.LParam);
      if (s < 0) {
        SetSel(FCaret, FCaret);
        return;
      }
      if (e < 0) e = n;
      SetSel(s, e);
      return;
    }
    case EM_REPLACESEL: {
      const char* t = reinterpret_cast<const char*>(M.LParam);
      ReplaceSelection(Utf8ToUtf32(t ? t : ""), false);
      if (!M.WParam) FCanUndo = false;
      return;
    }
    case EM_GETRECT:
      if (M.LParam) *reinterpret_cast<TRect*>(M.LParam) = TextRect();
      return;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (M.LParam) {
        FRect = *reinterpret_cast<const TRect*>(M.LParam);
        FRectSet = true;
      } else {
        FRectSet = false;
      }
      ScrollToCaret();
      if (M.Msg == EM_SETRECT) Invalidate();
      return;
    case EM_SETMARGINS:
      if (M.WParam & EC_LEFTMARGIN) FLeftMargin = LOWORD(static_cast<uintptr_t>(M.LParam));
      if (M.WParam & EC_RIGHTMARGIN) FRightMargin = HIWORD(static_cast<uintptr_t>(M.LParam));
      ScrollToCaret();
      Invalidate();
      return;
    case EM_GETMARGINS:
      M.Result = MAKELRESULT(FLeftMargin, FRightMargin);
      return;
    case EM_LIMITTEXT:
      FMaxLength = static_cast<int>(M.WParam);
      return;
    case EM_GETLIMITTEXT:
      M.Result = FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE;
      return;
    case EM_GETMODIFY:
      M.Result = FModified ? TRUE : FALSE;
      return;
    case EM_SETMODIFY:
      FModified = M.WParam != 0;
      return;
    case EM_SETREADONLY:
      SetReadOnly(M.WParam != 0);
      M.Result = TRUE;
      return;
    case EM_SETPASSWORDCHAR:
      FPasswordChar = static_cast<char32_t>(M.WParam);
      Invalidate();
      return;
    case EM_GETPASSWORDCHAR:
      M.Result = static_cast<LRESULT>(FPasswordChar);
      return;
    case WM_SETFONT:
      Invalidate();
      return;
  }
  TWinControl::DefaultHandler(M);
}
