/*
 * Implements a single-line edit control that keeps its own UTF-32 text, selection and scroll
 * offset and paints itself. The selection is an anchor index and a caret index into FEditText, and
 * FScrollX shifts the drawn text so that the caret stays in view. Window messages reach
 * EditMessage through DefaultHandler, which passes each one to its own handler; public methods
 * such as CopyToClipboard send those same messages. Typing, deleting and pasting go through
 * ReplaceSelection or DeleteRange, which save an undo state and then call Edited to rescroll,
 * restart the caret, repaint and fire OnChange.
 */
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cwctype>

#include "platform/gfx/FontEngine.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"

namespace {
// Timer id of the caret blink; WMTimer passes any other timer id on.
constexpr UINT_PTR kCaretTimer = 0x7E01;
constexpr UINT kBlinkMs = 530;

char32_t ApplyCase(char32_t c, TEditCharCase cc) {
  // Only characters below 0x10000 are converted; all other characters keep their case.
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
  // The window style mirrors the properties, and ReadOnlyNow later reads ES_READONLY back from it.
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
  // The cache is rebuilt on every call, so the returned reference stays valid only until the next
  // GetText.
  FTextCache = Utf32ToUtf8(FEditText);
  return FTextCache;
}

void TCustomEdit::SetTextInternal(std::string_view Value) {
  std::u32string t = Utf8ToUtf32(Value);
  // Case is applied before the comparison, so text that converts to the current text changes
  // nothing.
  if (FCharCase != ecNormal)
    for (char32_t& c : t) c = ApplyCase(c, FCharCase);
  // When the text is unchanged, the selection, the undo state and the modified flag are kept, and
  // no OnChange fires.
  if (t == FEditText) return;
  FEditText = t;
  // A new text puts the caret at 0, scrolls back to the start, and forgets both the undo state and
  // the modified flag.
  FAnchor = FCaret = 0;
  FScrollX = 0;
  FCanUndo = false;
  FModified = false;
  FTypingRun = false;
  Invalidate();
  Change();
}

int TCustomEdit::SelStart() const {
  // The anchor may lie after the caret: anchor 5 and caret 2 give SelStart 2 and SelLength 3.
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
  // The anchor goes to SelStart and the caret moves by Value, so a negative Value selects
  // leftwards: SelStart 4 with Value -2 gives anchor 4 and caret 2.
  SetSel(s, std::clamp(s + Value, 0, n));
}

std::string TCustomEdit::SelText() const {
  return Utf32ToUtf8(
      FEditText.substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength())));
}

void TCustomEdit::SetSelText(const std::string& Value) {
  // Not typing, so the replacement becomes an undo step of its own.
  ReplaceSelection(Utf8ToUtf32(Value), false);
}

void TCustomEdit::SelectAll() {
  SetSel(0, static_cast<int>(FEditText.size()));
}
void TCustomEdit::ClearSelection() {
  // These go through window messages, so they run the same handlers as the keyboard shortcuts.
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
  // 0 means no limit, because ReplaceSelection only checks a positive FMaxLength.
  FMaxLength = std::max(0, Value);
}

void TCustomEdit::SetPasswordChar(char32_t Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  // ES_PASSWORD is part of the creation style, so the window has to be recreated.
  RecreateWnd();
  Invalidate();
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (HandleAllocated()) {
    // Changes the live style without recreating the window; ReadOnlyNow reads the flag from there.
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
    // The conversion works character by character, so the length and the selection indices stay
    // valid; no undo step is saved.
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
  // Skipped while a mouse selection is starting.
  if (FAutoSelect && !FSelecting) SelectAll();
  TWinControl::DoEnter();
}

std::u32string TCustomEdit::Display() const {
  // The mask has one character for each character of text, so indices into FEditText also index
  // the display string.
  if (FPasswordChar) return std::u32string(FEditText.size(), FPasswordChar);
  return FEditText;
}

int TCustomEdit::PrefixWidth(int Index) {
  // Measures the display string, so a password field is measured by its mask characters.
  std::u32string d = Display();
  Index = std::clamp(Index, 0, static_cast<int>(d.size()));
  const LtFontInstance* inst = LtGetFontInstance(*Font());
  return LtTextWidth(inst, std::u32string_view(d).substr(0, static_cast<size_t>(Index)));
}

TRect TCustomEdit::TextRect() {
  // The margins come off the EM_SETRECT rectangle or off the client area; Right never goes left of
  // Left, so the width is never negative.
  TRect r = FRectSet ? FRect : ClientRect();
  r.Left += FLeftMargin;
  r.Right -= FRightMargin;
  if (r.Right < r.Left) r.Right = r.Left;
  return r;
}

namespace {
int AlignOffset(TAlignment a, int textW, int rectW) {
  // Text at least as wide as the rectangle starts at the left whatever the alignment. With a
  // rectangle 100 wide and text 60 wide, centring gives 20 and right alignment gives 39, leaving
  // the last column free.
  if (textW >= rectW) return 0;
  if (a == taCenter) return (rectW - textW) / 2;
  if (a == taRightJustify) return rectW - textW - 1;
  return 0;
}
}  // namespace

int TCustomEdit::CaretX() {
  TRect r = TextRect();
  int total = PrefixWidth(static_cast<int>(FEditText.size()));
  // In client coordinates: where the text starts after alignment and scrolling, plus the width of
  // the text before the caret.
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
  // lo is now the first boundary at or right of X, and the nearer of it and the boundary before it
  // wins, with ties going left. With boundaries 0, 8 and 16 and X = 11, lo is 2 and 1 is returned.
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
  // A caret past the right edge is brought a quarter width back into view, but the scroll never
  // goes beyond the end of the text plus the caret column. With w 100, total 300, cx 150 and
  // FScrollX 0, the scroll becomes 76 and the caret sits at 74.
  if (cx - FScrollX > w - 1) FScrollX = std::min(cx - w + 1 + w / 4, total - w + 1);
  // A caret left of the view is brought a quarter width in from the left, or the start of the text
  // is shown.
  if (cx - FScrollX < 0) FScrollX = std::max(0, cx - w / 4);
  // Keeps the scroll in range after the text has shrunk.
  FScrollX = std::clamp(FScrollX, 0, std::max(0, total - w + 1));
}

void TCustomEdit::ShowCaretNow() {
  FCaretOn = true;
  // Setting an existing timer id again restarts that timer, so the caret stays lit for a full
  // period after each move.
  if (HandleAllocated() && Focused()) SetTimer(FHandle, kCaretTimer, kBlinkMs, nullptr);
}

void TCustomEdit::SetSel(int Anchor, int Caret) {
  int n = static_cast<int>(FEditText.size());
  Anchor = std::clamp(Anchor, 0, n);
  Caret = std::clamp(Caret, 0, n);
  // A call that moves nothing also leaves the current typing run going.
  if (Anchor == FAnchor && Caret == FCaret) return;
  FAnchor = Anchor;
  FCaret = Caret;
  // Any real move of the caret ends the typing run, so the next character typed starts a new undo
  // step.
  FTypingRun = false;
  ScrollToCaret();
  ShowCaretNow();
  Invalidate();
}

void TCustomEdit::SaveUndo(bool Typing) {
  if (Typing && FTypingRun && FCanUndo) return;  // one undo step for a run of typing
  // The state saved here is the one from before the change, and WMUndo swaps it back in.
  FUndoText = FEditText;
  FUndoAnchor = FAnchor;
  FUndoCaret = FCaret;
  FCanUndo = true;
  FTypingRun = Typing;
}

void TCustomEdit::Edited() {
  // Every edit marks the text modified and ends with OnChange, after the caret and the view have
  // been updated.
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
    // This is the room left once the selection is removed: a limit of 10, text of 9 and a
    // selection of 2 leave 3, so "abcde" is cut to "abc". With no room and something to insert,
    // the control beeps and changes nothing.
    int room = FMaxLength - (static_cast<int>(FEditText.size()) - len);
    if (room <= 0 && !ins.empty()) {
      MessageBeep(0);
      return;
    }
    if (static_cast<int>(ins.size()) > room) ins.resize(static_cast<size_t>(std::max(0, room)));
  }
  // With nothing to insert and nothing selected, no undo step is saved and no OnChange fires.
  if (ins.empty() && len == 0) return;
  SaveUndo(Typing);
  FEditText.replace(static_cast<size_t>(s), static_cast<size_t>(len), ins);
  // The selection collapses to the point just after the inserted text.
  FAnchor = FCaret = s + static_cast<int>(ins.size());
  FTypingRun = Typing;
  Edited();
}

void TCustomEdit::DeleteRange(int From, int To) {
  // The ends may come in either order, and they may be out of range.
  if (From > To) std::swap(From, To);
  int n = static_cast<int>(FEditText.size());
  From = std::clamp(From, 0, n);
  To = std::clamp(To, 0, n);
  if (From == To) return;
  // Each deletion is an undo step of its own and never joins a typing run.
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
  // Unlike ShowCaretNow, this does not check focus; WMSetFocus calls it as focus arrives.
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
  // The selection shows while the control is focused, or at all times when HideSelection is off.
  bool showSel = s != e && (focused || !FHideSelection);
  TColor fg = FEnabled ? ColorToRGB(Font()->Color()) : ColorToRGB(clGrayText);
  int lineH = LtFontHeight(*Font());
  // RestoreDC undoes the clip, font and brush set below.
  int saved = DC->SaveDC();
  // Clipped horizontally to the text rectangle, so scrolled text stays off the margins; vertically
  // the clip covers the whole client height.
  DC->IntersectClipRect(TRect(r.Left, client.Top, r.Right, client.Bottom));
  DC->Font()->Assign(Font());
  // Text draws with no background, and a selected run's highlight is filled first.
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
  // The caret shows only when there is no selection, the control is focused and the blink is in
  // its lit half. It is clamped into the text rectangle, so a caret scrolled out of view sits at
  // the nearer edge.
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
  // Handlers that return false, such as those for focus and size, let the inherited handling run
  // as well.
  if (!EditMessage(M)) TWinControl::DefaultHandler(M);
}

bool TCustomEdit::EditMessage(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT:
      return WMPaint(M);
    case WM_GETDLGCODE:
      return WMGetDlgCode(M);
    case WM_SETTEXT:
      return WMSetText(M);
    case WM_GETTEXTLENGTH:
      return WMGetTextLength(M);
    case WM_GETTEXT:
      return WMGetText(M);
    case WM_SETFOCUS:
      return WMSetFocus(M);
    case WM_KILLFOCUS:
      return WMKillFocus(M);
    case WM_TIMER:
      return WMTimer(M);
    case WM_SIZE:
      return WMSize(M);
    case WM_SETFONT:
      return WMSetFont(M);
    case WM_LBUTTONDOWN:
      return WMLButtonDown(M);
    case WM_LBUTTONDBLCLK:
      return WMLButtonDblClk(M);
    case WM_MOUSEMOVE:
      return WMMouseMove(M);
    case WM_LBUTTONUP:
      return WMLButtonUp(M);
    case WM_CAPTURECHANGED:
      return WMCaptureChanged(M);
    case WM_SETCURSOR:
      return WMSetCursor(M);
    case WM_KEYDOWN:
      return WMKeyDown(M);
    case WM_CHAR:
      return WMChar(M);
    case WM_COPY:
      return WMCopy(M);
    case WM_CUT:
      return WMCut(M);
    case WM_CLEAR:
      return WMClear(M);
    case WM_PASTE:
      return WMPaste(M);
    case WM_UNDO:
    case EM_UNDO:
      return WMUndo(M);
    case EM_CANUNDO:
    case EM_EMPTYUNDOBUFFER:
      return EMUndoBuffer(M);
    case EM_GETSEL:
      return EMGetSel(M);
    case EM_SETSEL:
      return EMSetSel(M);
    case EM_REPLACESEL:
      return EMReplaceSel(M);
    case EM_GETRECT:
    case EM_SETRECT:
    case EM_SETRECTNP:
      return EMRect(M);
    case EM_GETMARGINS:
    case EM_SETMARGINS:
      return EMMargins(M);
    case EM_LIMITTEXT:
    case EM_GETLIMITTEXT:
      return EMLimitText(M);
    case EM_GETMODIFY:
    case EM_SETMODIFY:
      return EMModify(M);
    case EM_SETREADONLY:
      return EMSetReadOnly(M);
    case EM_GETPASSWORDCHAR:
    case EM_SETPASSWORDCHAR:
      return EMPasswordChar(M);
    default:
      return false;
  }
}

// The window's style is what counts once the window exists.
bool TCustomEdit::ReadOnlyNow() const {
  return HandleAllocated() ? (GetWindowLong(FHandle, GWL_STYLE) & ES_READONLY) != 0 : FReadOnly;
}

int TCustomEdit::TextLength() const {
  return static_cast<int>(FEditText.size());
}

// The start of the word before P, passing over what separates it from P.
int TCustomEdit::WordLeftOf(int P) const {
  while (P > 0 && !IsWordChar(FEditText[static_cast<size_t>(P - 1)])) --P;
  while (P > 0 && IsWordChar(FEditText[static_cast<size_t>(P - 1)])) --P;
  return P;
}

// The start of the word after P: past the rest of P's word, then past what follows it.
int TCustomEdit::WordRightOf(int P) const {
  const int n = TextLength();
  while (P < n && IsWordChar(FEditText[static_cast<size_t>(P)])) ++P;
  while (P < n && !IsWordChar(FEditText[static_cast<size_t>(P)])) ++P;
  return P;
}

// --- painting, text and focus --------------------------------------------------------------------

bool TCustomEdit::WMPaint(TMessage& M) {
  PAINTSTRUCT ps;
  // A DC passed in WParam is painted into as given; only when none is passed does the control
  // begin and end its own paint.
  HDC dc = reinterpret_cast<HDC>(M.WParam);
  bool own = !dc;
  if (own) dc = BeginPaint(FHandle, &ps);
  PaintEdit(dc);
  if (own) EndPaint(FHandle, &ps);
  return true;
}

bool TCustomEdit::WMGetDlgCode(TMessage& M) {
  // Arrow keys and characters are asked for; Tab and Enter are not, so the dialog's own handling
  // keeps them.
  M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
  return true;
}

bool TCustomEdit::WMSetText(TMessage& M) {
  const char* t = reinterpret_cast<const char*>(M.LParam);
  SetTextInternal(t ? t : "");
  M.Result = TRUE;
  return true;
}

bool TCustomEdit::WMGetTextLength(TMessage& M) {
  M.Result = static_cast<LRESULT>(GetText().size());
  return true;
}

// The control's text, not the window's: the edit keeps its own.
bool TCustomEdit::WMGetText(TMessage& M) {
  TControl::DefaultHandler(M);
  return true;
}

bool TCustomEdit::WMSetFocus(TMessage&) {
  StartBlink();
  Invalidate();
  // Returns false so that the inherited focus handling runs too.
  return false;
}

bool TCustomEdit::WMKillFocus(TMessage&) {
  if (HandleAllocated()) KillTimer(FHandle, kCaretTimer);
  // Losing focus stops the blink and ends any mouse selection in progress.
  FSelecting = false;
  Invalidate();
  return false;
}

bool TCustomEdit::WMTimer(TMessage& M) {
  if (M.WParam != kCaretTimer) return false;
  FCaretOn = !FCaretOn;
  Invalidate();
  return true;
}

bool TCustomEdit::WMSize(TMessage&) {
  // Resizing changes the visible width, so the scroll is recomputed before the default handling
  // runs.
  ScrollToCaret();
  return false;
}

bool TCustomEdit::WMSetFont(TMessage&) {
  Invalidate();
  return true;
}

// --- mouse ---------------------------------------------------------------------------------------

bool TCustomEdit::WMLButtonDown(TMessage& M) {
  if (!Focused()) {
    FSelecting = true;  // the click places the caret, not AutoSelect
    SetFocus();
  }
  int p = PosFromX(M.XPos());
  // Shift+click extends the selection from the existing anchor.
  if (GetKeyState(VK_SHIFT) < 0)
    SetSel(FAnchor, p);
  else
    SetSel(p, p);
  FSelecting = true;
  // Capture keeps mouse moves coming while a drag goes outside the control.
  if (HandleAllocated()) SetCapture(FHandle);
  return true;
}

// A double click selects the word at (or just before) the point.
bool TCustomEdit::WMLButtonDblClk(TMessage& M) {
  const int n = TextLength();
  int p = PosFromX(M.XPos());
  int a = p, b = p;
  // On a word character the whole word is selected. Just after a word, the selection runs from the
  // word's start to the point. Anywhere else it collapses at the point.
  if (p < n && IsWordChar(FEditText[static_cast<size_t>(p)])) {
    while (a > 0 && IsWordChar(FEditText[static_cast<size_t>(a - 1)])) --a;
    while (b < n && IsWordChar(FEditText[static_cast<size_t>(b)])) ++b;
  } else if (p > 0 && IsWordChar(FEditText[static_cast<size_t>(p - 1)])) {
    while (a > 0 && IsWordChar(FEditText[static_cast<size_t>(a - 1)])) --a;
  }
  SetSel(a, b);
  return true;
}

bool TCustomEdit::WMMouseMove(TMessage& M) {
  // The selection extends only while the left button is still down.
  if (FSelecting && GetKeyState(VK_LBUTTON) < 0) SetSel(FAnchor, PosFromX(M.XPos()));
  return true;
}

bool TCustomEdit::WMLButtonUp(TMessage&) {
  if (FSelecting) {
    FSelecting = false;
    // Capture is released only if this control still holds it.
    if (HandleAllocated() && GetCapture() == FHandle) ReleaseCapture();
  }
  return true;
}

bool TCustomEdit::WMCaptureChanged(TMessage&) {
  FSelecting = false;
  return true;
}

bool TCustomEdit::WMSetCursor(TMessage& M) {
  if (static_cast<SHORT>(M.LParamLo()) != HTCLIENT) return false;
  ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
  M.Result = TRUE;
  return true;
}

// --- keys ----------------------------------------------------------------------------------------

// Caret movement (Shift extends the selection, Ctrl goes by words) and the editing keys; other
// keys go on to the default handling.
bool TCustomEdit::WMKeyDown(TMessage& M) {
  const int n = TextLength();
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  auto move = [&](int to) {
    if (shift)
      SetSel(FAnchor, to);
    else
      SetSel(to, to);
  };
  switch (M.WParam) {
    case VK_LEFT:
      // Plain Left or Right with a selection collapses it to its left or right end instead of
      // moving the caret; with Shift or Ctrl the caret moves from where it is.
      if (!shift && FAnchor != FCaret && !ctrl)
        move(SelStart());
      else
        move(ctrl ? WordLeftOf(FCaret) : std::max(0, FCaret - 1));
      return true;
    case VK_RIGHT:
      if (!shift && FAnchor != FCaret && !ctrl)
        move(SelStart() + SelLength());
      else
        move(ctrl ? WordRightOf(FCaret) : std::min(n, FCaret + 1));
      return true;
    case VK_HOME:
      move(0);
      return true;
    case VK_END:
      move(n);
      return true;
    case VK_DELETE:
      if (shift) {
        // Shift+Delete cuts and Ctrl+Delete deletes up to the next word start; read-only text is
        // left alone.
        SendMessage(FHandle, WM_CUT, 0, 0);
      } else if (!ReadOnlyNow()) {
        if (FAnchor != FCaret)
          SendMessage(FHandle, WM_CLEAR, 0, 0);
        else if (FCaret < n)
          DeleteRange(FCaret, ctrl ? WordRightOf(FCaret) : FCaret + 1);
      }
      return true;
    case VK_INSERT:
      if (ctrl) SendMessage(FHandle, WM_COPY, 0, 0);
      if (shift) SendMessage(FHandle, WM_PASTE, 0, 0);
      return true;
    default:
      // Up, Down, Tab and all other keys go on to the default handling.
      return false;
  }
}

// Typed text replaces the selection; the control characters of the usual shortcuts become
// clipboard and undo messages.
bool TCustomEdit::WMChar(TMessage& M) {
  char32_t c = static_cast<char32_t>(M.WParam);
  switch (c) {
    case 1:  // Ctrl+A
      SelectAll();
      return true;
    case 3:  // Ctrl+C
      SendMessage(FHandle, WM_COPY, 0, 0);
      return true;
    case 22:  // Ctrl+V
      SendMessage(FHandle, WM_PASTE, 0, 0);
      return true;
    case 24:  // Ctrl+X
      SendMessage(FHandle, WM_CUT, 0, 0);
      return true;
    case 26:  // Ctrl+Z
      SendMessage(FHandle, WM_UNDO, 0, 0);
      return true;
    case 8:
      Backspace();
      return true;
  }
  if (c < 32 || c == 127)
    return true;  // Enter, Esc, Tab and other control characters insert nothing
  // Read-only text beeps instead of taking the character.
  if (ReadOnlyNow()) {
    MessageBeep(0);
    return true;
  }
  // Inserted as part of a typing run, so consecutive characters undo together.
  ReplaceSelection(std::u32string(1, c), true);
  return true;
}

// Deletes the selection, else the character (with Ctrl the word) before the caret.
void TCustomEdit::Backspace() {
  if (ReadOnlyNow()) {
    MessageBeep(0);
  } else if (FAnchor != FCaret) {
    DeleteRange(FAnchor, FCaret);
  } else if (FCaret > 0) {
    int to = FCaret;
    int from = to - 1;
    // Ctrl goes back over non-word characters and then over the word before them. With the caret
    // after "foo ", from stops at 0 and all of "foo " is deleted.
    if (GetKeyState(VK_CONTROL) < 0) {
      while (from > 0 && !IsWordChar(FEditText[static_cast<size_t>(from)])) --from;
      while (from > 0 && IsWordChar(FEditText[static_cast<size_t>(from - 1)])) --from;
    }
    DeleteRange(from, to);
  }
}

// --- clipboard and undo --------------------------------------------------------------------------

// A password never leaves the edit.
bool TCustomEdit::WMCopy(TMessage&) {
  if (FAnchor != FCaret && !FPasswordChar) Clipboard()->SetAsText(SelText());
  return true;
}

bool TCustomEdit::WMCut(TMessage&) {
  // A cut needs copying to be allowed, so no password, and editing to be allowed.
  if (FAnchor != FCaret && !FPasswordChar && !ReadOnlyNow()) {
    Clipboard()->SetAsText(SelText());
    DeleteRange(FAnchor, FCaret);
  }
  return true;
}

bool TCustomEdit::WMClear(TMessage&) {
  if (FAnchor != FCaret && !ReadOnlyNow()) DeleteRange(FAnchor, FCaret);
  return true;
}

bool TCustomEdit::WMPaste(TMessage&) {
  if (ReadOnlyNow()) return true;
  std::string t = Clipboard()->AsText();
  // a single-line edit takes the first line of what it is given
  size_t cut = t.find_first_of("\r\n");
  // The text is cut at the first CR or LF, and an empty result inserts nothing.
  if (cut != std::string::npos) t.resize(cut);
  if (!t.empty()) ReplaceSelection(Utf8ToUtf32(t), false);
  return true;
}

// Undo swaps the text and selection with the state before the last change, so a second undo
// redoes it.
bool TCustomEdit::WMUndo(TMessage& M) {
  // Without a saved state, the result is FALSE and nothing changes.
  if (!FCanUndo) {
    M.Result = FALSE;
    return true;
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
  // Undo counts as an edit: it marks the text modified and fires OnChange.
  Edited();
  M.Result = TRUE;
  return true;
}

bool TCustomEdit::EMUndoBuffer(TMessage& M) {
  // EM_EMPTYUNDOBUFFER only forgets the step; the saved text stays until the next SaveUndo.
  if (M.Msg == EM_CANUNDO)
    M.Result = FCanUndo ? TRUE : FALSE;
  else
    FCanUndo = false;
  return true;
}

// --- the edit control's own messages -------------------------------------------------------------

bool TCustomEdit::EMGetSel(TMessage& M) {
  int s = SelStart(), e = s + SelLength();
  if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = static_cast<DWORD>(s);
  if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = static_cast<DWORD>(e);
  // Both ends are also packed into the result, 16 bits each.
  M.Result = MAKELRESULT(s, e);
  return true;
}

// A negative start removes the selection; a negative end selects to the end of the text.
bool TCustomEdit::EMSetSel(TMessage& M) {
  int s = static_cast<int>(static_cast<intptr_t>(M.WParam));
  int e = static_cast<int>(M.LParam);
  if (s < 0) {
    SetSel(FCaret, FCaret);
    return true;
  }
  if (e < 0) e = TextLength();
  SetSel(s, e);
  return true;
}

bool TCustomEdit::EMReplaceSel(TMessage& M) {
  const char* t = reinterpret_cast<const char*>(M.LParam);
  ReplaceSelection(Utf8ToUtf32(t ? t : ""), false);
  // A WParam of 0 makes the replacement impossible to undo.
  if (!M.WParam) FCanUndo = false;
  return true;
}

// The formatting rectangle: read, set (and repainted), or set without a repaint; none given
// goes back to the client area.
bool TCustomEdit::EMRect(TMessage& M) {
  if (M.Msg == EM_GETRECT) {
    if (M.LParam) *reinterpret_cast<TRect*>(M.LParam) = TextRect();
    return true;
  }
  if (M.LParam) {
    // TextRect uses the kept rectangle in place of the client area from now on.
    FRect = *reinterpret_cast<const TRect*>(M.LParam);
    FRectSet = true;
  } else {
    FRectSet = false;
  }
  // The scroll is recomputed for the new width, and only EM_SETRECT repaints.
  ScrollToCaret();
  if (M.Msg == EM_SETRECT) Invalidate();
  return true;
}

bool TCustomEdit::EMMargins(TMessage& M) {
  if (M.Msg == EM_GETMARGINS) {
    M.Result = MAKELRESULT(FLeftMargin, FRightMargin);
    return true;
  }
  // Only the margins flagged in WParam change, taking the low and high words of LParam.
  if (M.WParam & EC_LEFTMARGIN) FLeftMargin = LOWORD(static_cast<uintptr_t>(M.LParam));
  if (M.WParam & EC_RIGHTMARGIN) FRightMargin = HIWORD(static_cast<uintptr_t>(M.LParam));
  ScrollToCaret();
  Invalidate();
  return true;
}

bool TCustomEdit::EMLimitText(TMessage& M) {
  // EM_LIMITTEXT with 0 removes the limit, and the getter reports a large fixed value when there
  // is none.
  if (M.Msg == EM_LIMITTEXT)
    FMaxLength = static_cast<int>(M.WParam);
  else
    M.Result = FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE;
  return true;
}

bool TCustomEdit::EMModify(TMessage& M) {
  if (M.Msg == EM_GETMODIFY)
    M.Result = FModified ? TRUE : FALSE;
  else
    FModified = M.WParam != 0;
  return true;
}

bool TCustomEdit::EMSetReadOnly(TMessage& M) {
  SetReadOnly(M.WParam != 0);
  M.Result = TRUE;
  return true;
}

bool TCustomEdit::EMPasswordChar(TMessage& M) {
  if (M.Msg == EM_GETPASSWORDCHAR) {
    M.Result = static_cast<LRESULT>(FPasswordChar);
    return true;
  }
  // Unlike SetPasswordChar, this does not recreate the window; a value of 0 shows the text itself.
  FPasswordChar = static_cast<char32_t>(M.WParam);
  Invalidate();
  return true;
}
