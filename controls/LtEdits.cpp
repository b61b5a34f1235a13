/*
 * Implements the skinned single-line text box. TLtCustomEdit routes every message through WndProc.
 * There it drops editing messages while read-only, hands Enter and Esc to the form as
 * CM_DIALOGKEY, and builds a new skinned context menu for each request. It also keeps the text
 * vertically centred by resetting the formatting rectangle whenever the window, parent, font or
 * size changes. TLtSkinEdit shrinks the client area by two pixels a side in WM_NCCALCSIZE and
 * paints a two-line frame there. The frame takes its colours from three pixels of the "Edit" skin
 * and switches to the hot colours while the pointer is inside.
 */
#include "controls/LtEdits.h"

#include "platform/gfx/FontEngine.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "skin/LtCommonFuncs.h"

namespace {

// EM_SETMARGINS takes this in the low word as the left margin; the high word, 0, makes the right
// margin zero.
constexpr int kLeftMargin = 2;
// Non-client inset on each side, painted by WMNCPaint as two one-pixel rectangles.
constexpr int kFrameWidth = 2;
// A box nobody limits still holds no more than the classic single-line edit does, so that a
// pasted megabyte cannot make every keystroke and click crawl.
constexpr int kDefaultMaxLength = 32767;

// The "Edit" image is used only for three of its pixels, as colours.
const TPoint kRestBorder = Point(1, 4);
// The outer and inner frame lines used while the pointer is over the box.
const TPoint kHotOuterBorder = Point(32, 4);
const TPoint kHotInnerBorder = Point(33, 4);

}  // namespace

// --- TLtCustomEdit -----------------------------------------------------------------------------

TLtCustomEdit::TLtCustomEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetMaxLength(kDefaultMaxLength);
}

TLtCustomEdit::~TLtCustomEdit() {
  // The menu's windows may still be open; they go with the menu.
  delete FContextMenu;
  FContextMenu = nullptr;
}

void TLtCustomEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // The platform border and client edge are dropped, so the frame TLtSkinEdit paints in the
  // non-client area is the only one.
  Params.Style &= ~static_cast<DWORD>(WS_BORDER);
  Params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT);
  // The multi-line style lets the text rectangle be placed; Enter never reaches the window, so
  // the text stays on one line. A password box is single-line.
  if (PasswordChar() == 0) Params.Style |= ES_MULTILINE;
}

void TLtCustomEdit::CreateWnd() {
  TCustomMaskEdit::CreateWnd();
  // Margins and the text rectangle need a window handle, so they are applied here, once the window
  // exists.
  SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(kLeftMargin, 0));
  CentreText();
}

void TLtCustomEdit::SetParent(TWinControl* AParent) {
  TCustomMaskEdit::SetParent(AParent);
  // CentreText returns at once without a handle, so calling it before the window exists is
  // harmless.
  if (Parent() != nullptr) CentreText();
}

void TLtCustomEdit::CentreText() {
  if (!HandleAllocated()) return;
  TRect r = ClientRect();
  r.Top = (Height() - LtFontHeight(*Font()) - 4) / 2;
  SendMessage(Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

// Enter and Esc go to OnKeyPress as a copy, so a handler that changes the key changes nothing; the
// form then gets CM_DIALOGKEY.
void TLtCustomEdit::WMChar(TMessage& Message) {
  const auto key = static_cast<char32_t>(Message.WParam);
  if (key == VK_RETURN || key == VK_ESCAPE) {
    // The form's default or cancel button acts; the box itself never sees the key.
    char32_t copy = key;
    if (OnKeyPress) OnKeyPress(this, copy);
    if (TCustomForm* form = GetParentForm(this); form != nullptr && form->HandleAllocated())
      SendMessage(form->Handle(), CM_DIALOGKEY, Message.WParam, Message.LParam);
    return;
  }
  // While read-only, every other character is swallowed, Backspace included, so the window never
  // inserts or erases text.
  if (!FReadOnly) TCustomMaskEdit::WndProc(Message);
}

void TLtCustomEdit::WMKeyDown(TMessage& Message) {
  // Delete arrives as a key-down rather than a character, so it is blocked here instead of in
  // WMChar.
  if (FReadOnly && Message.WParam == VK_DELETE) return;
  TCustomMaskEdit::WndProc(Message);
}

void TLtCustomEdit::WMSetFocus(TMessage& Message) {
  TCustomMaskEdit::WndProc(Message);
  // FSelecting is set during a left-button press, so focus gained by a click leaves the caret
  // where the click put it; only other focus changes select everything.
  if (AutoSelect() && !FSelecting) SelectAll();
}

void TLtCustomEdit::WMSetFont(TMessage& Message) {
  TCustomMaskEdit::WndProc(Message);
  if (!HandleAllocated()) return;
  // A new font changes the line height, so the margins and the centred rectangle are applied
  // again; CM_FONTCHANGED arrives here too.
  SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(kLeftMargin, 0));
  CentreText();
}

void TLtCustomEdit::BuildContextMenu() {
  // Each request frees the previous menu and builds a new one, so the enabled states reflect the
  // current selection, clipboard and undo buffer.
  delete FContextMenu;
  FContextMenu = new TLtMenu(this);
  // Length in code points; Select All is disabled only when the selection already runs from 0 to
  // this length.
  const int len = static_cast<int>(Utf8ToUtf32(Text()).size());
  const int start = SelStart(), end = SelStart() + SelLength();
  const bool selection = start < end;
  // A password is never handed to the clipboard.
  const bool mayCopy = selection && PasswordChar() == 0;
  const bool clipboardText = !Clipboard()->AsText().empty();
  struct Entry {
    const char* caption;
    bool enabled;
    std::function<void()> action;
  };
  // The actions go through Perform, and so through this control's WndProc; its read-only filter
  // applies to them as well.
  const Entry entries[] = {
      {"撤销", CanUndo(), [this] { Perform(EM_UNDO); }},
      {"-", true, nullptr},
      {"剪切", mayCopy && !FReadOnly, [this] { Perform(WM_CUT); }},
      {"复制", mayCopy, [this] { Perform(WM_COPY); }},
      {"粘贴", clipboardText && !FReadOnly, [this] { Perform(WM_PASTE); }},
      {"删除", selection && !FReadOnly, [this] { Perform(WM_CLEAR); }},
      {"-", true, nullptr},
      // An empty box counts as all selected.
      {"全选", start != 0 || end != len, [this] { SelectAll(); }},
  };
  for (const Entry& e : entries) {
    TLtMenuItem* item = FContextMenu->Items()->Add();
    item->SetCaption(e.caption);
    item->SetEnabled(e.enabled);
    // Separators get no action and so no handler; each handler holds its own copy of the action.
    if (e.action) item->OnClick = [action = e.action](TObject*) { action(); };
  }
}

void TLtCustomEdit::WMContextMenu(TMessage& Message) {
  BuildContextMenu();
  TPoint at = Message.Pos();
  // A request from the keyboard comes without a point: the menu opens at the box's centre.
  if (at.X < 0 || at.Y < 0) at = ClientToScreen(Point(Width() / 2, Height() / 2));
  FContextMenu->Popup(at.X, at.Y);
}

void TLtCustomEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CHAR:
      WMChar(Message);
      return;
    case WM_KEYDOWN:
      WMKeyDown(Message);
      return;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      // Cut, paste, clear and undo are dropped from any source while read-only; WM_COPY is not in
      // this list, so copying still works.
      if (!FReadOnly) TCustomMaskEdit::WndProc(Message);
      return;
    case WM_GETDLGCODE:
      TCustomMaskEdit::WndProc(Message);
      // Enter and Esc come as characters, which the box hands to the form itself.
      if (GetWindowLong(Handle(), GWL_STYLE) & ES_MULTILINE) Message.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_SETFOCUS:
      WMSetFocus(Message);
      return;
    case WM_SETFONT:
    case CM_FONTCHANGED:
      WMSetFont(Message);
      return;
    case WM_LBUTTONDOWN:
      FSelecting = true;
      TCustomMaskEdit::WndProc(Message);
      return;
    case WM_LBUTTONUP:
      TCustomMaskEdit::WndProc(Message);
      // Cleared after the base has handled the release, so the whole press counts as selecting.
      FSelecting = false;
      return;
    case WM_CONTEXTMENU:
      WMContextMenu(Message);
      return;
    default:
      break;
  }
  TCustomMaskEdit::WndProc(Message);
}

// --- TLtSkinEdit -------------------------------------------------------------------------------

TLtSkinEdit::TLtSkinEdit(TComponent* AOwner) : TLtCustomEdit(AOwner) {
  // Registers with the skin's "Edit" part and fixes its own font and a 20-pixel height, ignoring
  // the parent's font.
  SetDoubleBuffered(true);
  FSkinManager = SkinManagers.GetPart("Edit", this);
  SetBorderStyle(ebsNone);
  Font()->SetName("宋体");
  Font()->SetSize(9);
  Font()->SetColor(clBlack);
  Font()->SetStyle(TFontStyles{});
  SetParentFont(false);
  SetHeight(20);
}

TLtSkinEdit::~TLtSkinEdit() {
  if (FSkinManager != nullptr) FSkinManager->UnregisterControl(this);
}

void TLtSkinEdit::Invalidate() {
  // Erases and invalidates only the client area; the frame is redrawn separately by RepaintFrame.
  if (Parent() != nullptr && HandleAllocated())
    RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
  else
    TLtCustomEdit::Invalidate();
}

void TLtSkinEdit::RepaintFrame() {
  // Sent straight to the window, so it reaches WMNCPaint through WndProc.
  if (HandleAllocated()) SendMessage(Handle(), WM_NCPAINT, 0, 0);
}

void TLtSkinEdit::WMNCCalcSize(TMessage& Message) {
  TLtCustomEdit::WndProc(Message);
  // In either form of the message, LParam starts with the proposed window rectangle, so it can be
  // read as a TRect.
  auto* r = reinterpret_cast<TRect*>(Message.LParam);
  if (r == nullptr) return;
  r->Inflate(-kFrameWidth, -kFrameWidth);
  // For a box narrower than four pixels, the inset would invert the rectangle: width 3 gives Left
  // 2 and Right 1, so Right is set to 2.
  if (r->Right < r->Left) r->Right = r->Left;
  if (r->Bottom < r->Top) r->Bottom = r->Top;
}

void TLtSkinEdit::WMNCPaint(TMessage&) {
  if (!HandleAllocated()) return;
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  // Without a skin manager, the frame is drawn in gray with a white inner line.
  TColor rest = clGray, hotOuter = clGray, hotInner = clWhite;
  if (FSkinManager != nullptr) {
    rest = FSkinManager->GetPixel(kRestBorder.X, kRestBorder.Y);
    hotOuter = FSkinManager->GetPixel(kHotOuterBorder.X, kHotOuterBorder.Y);
    hotInner = FSkinManager->GetPixel(kHotInnerBorder.X, kHotInnerBorder.Y);
  }
  const TColor border = FMouseIn ? hotOuter : rest;
  // What lies just outside the corners, so that the rounded corners blend into it.
  TColor outside[4] = {border, border, border, border};
  // Only the resting frame has rounded corners, so only then are the parent's pixels just outside
  // the four corners sampled, in parent coordinates; an unreadable pixel keeps the border colour.
  if (!FMouseIn && Parent() != nullptr && Parent()->HandleAllocated()) {
    const TPoint samples[4] = {Point(Left() - 1, Top()), Point(Left() + w + 1, Top()),
                               Point(Left() + w + 1, Top() + h), Point(Left() - 1, Top() + h)};
    HDC pdc = GetDC(Parent()->Handle());
    for (int i = 0; i < 4; ++i) {
      TColor c = pdc->Pixels(samples[i].X, samples[i].Y);
      if (static_cast<COLORREF>(c) != CLR_INVALID) outside[i] = c;
    }
    ReleaseDC(Parent()->Handle(), pdc);
  }
  HDC dc = GetWindowDC(Handle());
  dc->Brush()->SetStyle(bsSolid);
  dc->Brush()->SetColor(border);
  dc->FrameRect(Rect(0, 0, w, h));
  dc->Brush()->SetColor(FMouseIn ? hotInner : clWhite);
  // The outer line is the border colour; the inner line is white at rest and the skin's hot inner
  // colour under the pointer.
  dc->FrameRect(Rect(1, 1, w - 1, h - 1));
  if (!FMouseIn) {
    const TPoint corners[4] = {Point(0, 0), Point(w - 1, 0), Point(w - 1, h - 1), Point(0, h - 1)};
    for (int i = 0; i < 4; ++i)
      dc->SetPixels(corners[i].X, corners[i].Y, MixColor(border, outside[i], 50));
  }
  ReleaseDC(Handle(), dc);
}

void TLtSkinEdit::WMSize(TMessage& Message) {
  TLtCustomEdit::WndProc(Message);
  // A new height moves the centred text; the frame is painted again for the new size.
  CentreText();
  RepaintFrame();
}

void TLtSkinEdit::CMMouseEnter(TMessage& Message) {
  FMouseIn = true;
  RepaintFrame();
  TLtCustomEdit::WndProc(Message);  // raises OnMouseEnter
}

void TLtSkinEdit::CMMouseLeave(TMessage& Message) {
  FMouseIn = false;
  RepaintFrame();
  TLtCustomEdit::WndProc(Message);  // raises OnMouseLeave
}

void TLtSkinEdit::WMSkinChange(TMessage&) {
  // The background takes the skin's client colour, and the frame is repainted with the new skin's
  // pixels.
  SetColor(SkinManagers.GetClientColor());
  RepaintFrame();
}

void TLtSkinEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      WMNCCalcSize(Message);
      return;
    case WM_NCPAINT:
      WMNCPaint(Message);
      return;
    case WM_SIZE:
      WMSize(Message);
      return;
    case CM_MOUSEENTER:
      CMMouseEnter(Message);
      return;
    case CM_MOUSELEAVE:
      CMMouseLeave(Message);
      return;
    case WM_SKINCHANGE:
      WMSkinChange(Message);
      return;
    default:
      break;
  }
  TLtCustomEdit::WndProc(Message);
}
