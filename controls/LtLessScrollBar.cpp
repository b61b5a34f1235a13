/*
 * Implements a skinned scroll bar drawn as a graphic control, made of two 16-pixel arrow cells, a
 * track, and a thumb whose length follows the page size. UpdateLayout recomputes the geometry on
 * each paint and before the hit tests in MouseDown and in page-repeat ticks. It stores rectangles
 * in FParts that PartAt, BeforeThumb and AfterThumb read. Pressing an arrow or the track steps
 * once, then a timer on a hidden window waits kFirstDelay and repeats every kRepeatDelay until
 * release or until the thumb passes the pointer. Dragging the thumb maps the pointer's
 * displacement back to a position through PositionFromOffset. Every user-driven move goes through
 * SetPosition, which clamps and raises OnChange only on a real change.
 */
#include "controls/LtLessScrollBar.h"

#include <algorithm>
#include <cmath>

#include "platform/os/Resources.h"

namespace {

// Id of the single timer, set on FTimerWindow.
constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds before repeating starts, then between repeats.
constexpr UINT kFirstDelay = 500;
constexpr UINT kRepeatDelay = 50;
// Arrow cells and the thumb's shortest length.
constexpr int kCell = 16;
// Length of each thumb end cap; the middle is drawn from a one-pixel strip of the skin.
constexpr int kCap = 3;

// Nearest integer, ties to even (the rounding every length and offset of
// the bar uses, so that a thumb lands on the same pixel for the same range
// everywhere).
int RoundEven(double V) {
  // Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(V));
}

// The track strips are plain 24-bit bitmaps that are never recoloured:
// decoded once, shared by every bar.
TBitmap* TrackStrip(TScrollBarKind Kind) {
  static TBitmap horizontal, vertical;
  // Function-local statics, so the lambda runs once; a resource that fails to load leaves its
  // bitmap empty, and the function then returns nullptr, so Paint draws no track strip.
  static const bool loaded = [] {
    LtLoadBitmapResource(horizontal, "ScrollBarBgH");
    LtLoadBitmapResource(vertical, "ScrollBarBgV");
    return true;
  }();
  (void)loaded;
  TBitmap* strip = Kind == sbHorizontal ? &horizontal : &vertical;
  return strip->Empty() ? nullptr : strip;
}

}  // namespace

TLtLessScrollBar::TLtLessScrollBar(TComponent* AOwner) : TLtGraphicControl(AOwner) {
  // Only the parts are drawn; the host shows through anywhere else.
  SetControlStyle(ControlStyle() - csOpaque);
  UseSkinPart("ScrollBar");
  // Starts as a 200 × 16 horizontal bar.
  SetBounds(Left(), Top(), 200, 16);
  // A hidden window receives the repeat timer's WM_TIMER and passes it to TimerWndProc.
  FTimerWindow = AllocateHWnd([this](TMessage& Message) { TimerWndProc(Message); });
}

TLtLessScrollBar::~TLtLessScrollBar() {
  // The timer is killed before its window is destroyed.
  StopTimer();
  DeallocateHWnd(FTimerWindow);
}

// --- range ---------------------------------------------------------------------------------------

int TLtLessScrollBar::ClampPosition(int Value) const {
  // With a page, the last position shows the final page: Min 0, Max 99, page 10 gives an upper
  // bound of 90.
  const int upper = FPageSize > 0 ? FMax - FPageSize + 1 : FMax;
  // The lower bound wins over the upper one: a range given upside down or a
  // page larger than the range leaves the position at Min.
  return std::max(FMin, std::min(Value, upper));
}

void TLtLessScrollBar::SetPosition(int Value) {
  Value = ClampPosition(Value);
  // An unchanged value neither repaints nor raises OnChange.
  if (Value == FPosition) return;
  FPosition = Value;
  Repaint();
  if (OnChange) OnChange(this);
}

void TLtLessScrollBar::SetPageSize(int Value) {
  Value = std::max(0, Value);
  // A page is accepted only if it fits between the position and the range's end; otherwise it is
  // ignored, though the bar still repaints. With Min 0, Max 99 and position 95, pages up to 5 are
  // accepted.
  if (FMax - FMin + 1 >= Value + FPosition) FPageSize = Value;
  Repaint();
}

void TLtLessScrollBar::SetMin(int Value) {
  if (Value == FMin) return;
  FMin = Value;
  // Raises the position without checking the page and without raising OnChange.
  if (FPosition < FMin) FPosition = FMin;
  Repaint();
}

void TLtLessScrollBar::SetMax(int Value) {
  if (Value == FMax) return;
  FMax = Value;
  if (FPageSize > 0) {
    // With Min 0, Max 49, page 10 and position 45, 49 < 55 moves the position to 40, the last full
    // page; OnChange is not raised.
    if (FMax - FMin < FPageSize + FPosition)
      FPosition = std::max(FMin, FMax - FMin - FPageSize + 1);
  } else if (FPosition > FMax) {
    FPosition = std::max(FMin, FMax);
  }
  Repaint();
}

void TLtLessScrollBar::SetKind(TScrollBarKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  const auto state = ComponentState();
  // Width and height swap only in the designer and not while a form is being read, so saved bounds
  // are kept.
  if ((state & csDesigning) && !(state & csLoading)) {
    const bool wide = Width() > Height();
    if ((FKind == sbVertical && wide) || (FKind == sbHorizontal && Height() > Width()))
      SetBounds(Left(), Top(), Height(), Width());
  }
  Repaint();
}

void TLtLessScrollBar::SetParams(int AMin, int AMax, int APosition, int APageSize) {
  // All four values are set before clamping, so the order checks of the single setters do not
  // apply; OnChange is not raised.
  FMin = AMin;
  FMax = AMax;
  FPageSize = std::max(0, APageSize);
  FPosition = ClampPosition(APosition);
  Repaint();
}

// --- layout --------------------------------------------------------------------------------------

void TLtLessScrollBar::UpdateLayout() {
  const int w = Width(), h = Height();
  const bool horizontal = FKind == sbHorizontal;
  int trackStart, trackEnd;
  if (horizontal) {
    FParts[kFirstArrow].Rect = Rect(0, 0, kCell, h);
    FParts[kSecondArrow].Rect = Rect(w - kCell, 0, w, h);
    FTrackRect = Rect(kCell, 0, w - kCell, h);
    trackStart = FTrackRect.Left;
    trackEnd = FTrackRect.Right;
  } else {
    FParts[kFirstArrow].Rect = Rect(0, 0, w, kCell);
    FParts[kSecondArrow].Rect = Rect(0, h - kCell, w, h);
    FTrackRect = Rect(0, kCell, w, h - kCell);
    trackStart = FTrackRect.Top;
    trackEnd = FTrackRect.Bottom;
  }
  // Negative when the bar is shorter than two cells.
  const int trackLength = trackEnd - trackStart;

  int length = kCell;
  double ratio = 0;
  if (FPageSize <= 0) {
    // Without a page, the thumb is one cell and the ratio is the position's share of Max − Min.
    if (FMax != FMin) ratio = static_cast<double>(FPosition - FMin) / (FMax - FMin);
  } else {
    const int range = FMax - FMin + 1;
    const double quotient = range != 0 ? static_cast<double>(FPageSize) / range : 0;
    // A 200-pixel bar has a 168-pixel track; range 100 and page 10 give round(16.8) = 17, above
    // the 16-pixel minimum.
    length = std::max(kCell, RoundEven(trackLength * quotient));
    // The number of positions beyond the first: Min 0, Max 99, page 10 give 90, so position 45
    // gives ratio 0.5.
    const int divisor = FMax - FPageSize + 1 - FMin;
    if (divisor > 0)
      ratio = static_cast<double>(FPosition - FMin) / divisor;
    else
      ratio = horizontal ? 1 : 0;
  }
  // A page larger than the range (or a track shorter than a cell) would
  // give a thumb longer than its track: it fills the track instead.
  if (trackLength >= 0) length = std::min(length, trackLength);
  ratio = std::clamp(ratio, 0.0, 1.0);

  // The thumb's centre moves between points half a thumb in from each track end. Length 17 gives
  // half 8, centres from 24 to 176, offset round(0.5 × 152) = 76, and a thumb from 92 to 108. An
  // odd length thus draws one pixel shorter.
  const int half = length / 2;
  FTrackStart = trackStart + half;
  FTrackEnd = trackEnd - half;
  FThumbOffset = RoundEven(ratio * (FTrackEnd - FTrackStart));
  const int from = FTrackStart + FThumbOffset - half, to = FTrackStart + FThumbOffset + half;
  FParts[kThumb].Rect = horizontal ? Rect(from, FTrackRect.Top, to, FTrackRect.Bottom)
                                   : Rect(FTrackRect.Left, from, FTrackRect.Right, to);
}

int TLtLessScrollBar::PartAt(TPoint P) const {
  // The thumb is tested first, so it wins where it overlaps an arrow; -1 means the track or
  // outside.
  for (int i : {kThumb, kFirstArrow, kSecondArrow})
    if (PtInRect(FParts[static_cast<size_t>(i)].Rect, P)) return i;
  return -1;
}

bool TLtLessScrollBar::BeforeThumb(TPoint P) const {
  const TRect& t = FParts[kThumb].Rect;
  return FKind == sbHorizontal ? P.X < t.Left : P.Y < t.Top;
}

bool TLtLessScrollBar::AfterThumb(TPoint P) const {
  const TRect& t = FParts[kThumb].Rect;
  return FKind == sbHorizontal ? P.X > t.Right : P.Y > t.Bottom;
}

int TLtLessScrollBar::PositionFromOffset(int Offset) {
  // The centre range is recomputed from the thumb as drawn. For the bar above this gives 24 to 176
  // again, so offset 76 maps back to position 45.
  if (FPageSize > 0) {
    const TRect& t = FParts[kThumb].Rect;
    const int length = FKind == sbHorizontal ? t.Width() : t.Height();
    const int start = FKind == sbHorizontal ? FTrackRect.Left : FTrackRect.Top;
    const int end = FKind == sbHorizontal ? FTrackRect.Right : FTrackRect.Bottom;
    FTrackStart = start + length / 2;
    FTrackEnd = end - length / 2;
  }
  const int span = FTrackEnd - FTrackStart;
  // A zero span gives Min.
  double f = span > 0 ? static_cast<double>(Offset) / span : 0;
  f = std::clamp(f, 0.0, 1.0);
  const int range = FPageSize > 0 ? FMax - FMin - FPageSize + 1 : FMax - FMin;
  return FMin + RoundEven(f * range);
}

// --- painting ------------------------------------------------------------------------------------

void TLtLessScrollBar::PaintCell(int Part, int Row) {
  const TPartState& p = FParts[static_cast<size_t>(Part)];
  const int base = FKind == sbHorizontal ? 0 : 48;
  // Skin columns: horizontal cells from x 0, vertical from 48, then +16 when hot and +32 when
  // down; down wins over hot. Row 0 is the first arrow, 32 the second.
  const int x = base + (p.Down ? 32 : p.Hot ? 16 : 0);
  FSkinManager->DrawPartKeyed(Canvas(), Rect(x, Row, x + kCell, Row + kCell), false, clNone,
                              p.Rect);
}

void TLtLessScrollBar::PaintThumb() {
  const TPartState& p = FParts[kThumb];
  const TRect& r = p.Rect;
  // The thumb comes from skin row 16–32 in the same state columns: two keyed caps and a one-pixel
  // middle strip filling the rest.
  const int state = p.Down ? 32 : p.Hot ? 16 : 0;
  TCanvas* canvas = Canvas();
  if (FKind == sbHorizontal) {
    FSkinManager->DrawPartKeyed(canvas, Rect(state, 16, state + kCap, 32), false, clNone,
                                Rect(r.Left, r.Top, r.Left + kCap, r.Bottom));
    FSkinManager->DrawPart(canvas, Rect(state + kCap, 16, state + kCap + 1, 32),
                           Rect(r.Left + kCap, r.Top, r.Right - kCap, r.Bottom));
    FSkinManager->DrawPartKeyed(canvas, Rect(state + 13, 16, state + 16, 32), false, clNone,
                                Rect(r.Right - kCap, r.Top, r.Right, r.Bottom));
  } else {
    const int x = 48 + state;
    FSkinManager->DrawPartKeyed(canvas, Rect(x, 16, x + kCell, 19), false, clNone,
                                Rect(r.Left, r.Top, r.Right, r.Top + kCap));
    FSkinManager->DrawPart(canvas, Rect(x, 19, x + kCell, 20),
                           Rect(r.Left, r.Top + kCap, r.Right, r.Bottom - kCap));
    FSkinManager->DrawPartKeyed(canvas, Rect(x, 29, x + kCell, 32), false, clNone,
                                Rect(r.Left, r.Bottom - kCap, r.Right, r.Bottom));
  }
}

void TLtLessScrollBar::Paint() {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  // Layout is refreshed before the skin check, so hit tests stay current even with no skin.
  UpdateLayout();
  if (FSkinManager == nullptr) return;
  // Drawn in order: first arrow, track strip, thumb over the strip, then the second arrow.
  PaintCell(kFirstArrow, 0);
  if (TBitmap* strip = TrackStrip(FKind)) {
    const TRect dest =
        FKind == sbHorizontal ? Rect(kCell, 0, w - kCell, h) : Rect(0, kCell, kCell, h - kCell);
    Canvas()->CopyRect(dest, strip->Canvas(), Rect(0, 0, strip->Width(), strip->Height()));
  }
  PaintThumb();
  PaintCell(kSecondArrow, 32);
}

// --- stepping and repeating ----------------------------------------------------------------------

void TLtLessScrollBar::StepFirstArrow() {
  // A handler replaces the default line step rather than accompanying it; page steps instead move
  // first and then notify.
  if (OnDownButtonClick)
    OnDownButtonClick(this);
  else
    SetPosition(FPosition - FLineStep);
}

void TLtLessScrollBar::StepSecondArrow() {
  if (OnUpButtonClick)
    OnUpButtonClick(this);
  else
    SetPosition(FPosition + FLineStep);
}

void TLtLessScrollBar::PageToMin() {
  SetPosition(FPosition - FPageStep);
  if (OnPageUp) OnPageUp(this);
}

void TLtLessScrollBar::PageToMax() {
  SetPosition(FPosition + FPageStep);
  if (OnPageDown) OnPageDown(this);
}

void TLtLessScrollBar::StartTimer(UINT Ms) {
  if (FTimerWindow == nullptr) return;
  // Setting the same id again replaces a running timer, which is how the delay changes from long
  // to short.
  SetTimer(FTimerWindow, kRepeatTimer, Ms, nullptr);
  FTimerRunning = true;
}

void TLtLessScrollBar::StopTimer() {
  if (!FTimerRunning) return;
  KillTimer(FTimerWindow, kRepeatTimer);
  FTimerRunning = false;
}

void TLtLessScrollBar::StopRepeat() {
  StopTimer();
  FRepeatMode = rmNone;
}

void TLtLessScrollBar::TimerWndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER && Message.WParam == kRepeatTimer) WMTimer();
}

void TLtLessScrollBar::WMTimer() {
  if (FFirstTick) {
    // The first tick only ends the long initial delay.
    FFirstTick = false;
    // After the 500 ms wait, ticks come every 50 ms.
    StartTimer(kRepeatDelay);
    return;
  }
  switch (FRepeatMode) {
    case rmFirstArrow:
      StepFirstArrow();
      break;
    case rmSecondArrow:
      StepSecondArrow();
      break;
    case rmPageToMin:
    case rmPageToMax: {
      // Pages go on only while the thumb has not yet reached the pointer.
      UpdateHot(FLastMouse);
      UpdateLayout();
      const bool toMin = FRepeatMode == rmPageToMin;
      if (!(toMin ? BeforeThumb(FLastMouse) : AfterThumb(FLastMouse)))
        StopRepeat();
      else if (toMin)
        PageToMin();
      else
        PageToMax();
      break;
    }
    case rmNone:
    default:
      // A tick with no repeat mode just stops the timer.
      StopTimer();
      break;
  }
}

// --- mouse ---------------------------------------------------------------------------------------

void TLtLessScrollBar::UpdateHot(TPoint P) {
  const int previous = FHotPart;
  int hot = PartAt(P);
  // While a part is held, no other part lights up.
  if (FPressedPart >= 0 && hot != FPressedPart) hot = -1;
  if (hot == previous) return;
  FHotPart = hot;
  // Repaints the part being left, then the part being entered.
  if (previous >= 0) {
    TPartState& left = FParts[static_cast<size_t>(previous)];
    left.Hot = false;
    Repaint();
    // Off a held arrow its repeat pauses ...
    if (previous != kThumb && left.Down) StopTimer();
  }
  if (hot >= 0) {
    TPartState& entered = FParts[static_cast<size_t>(hot)];
    entered.Hot = true;
    Repaint();
    // ... and resumes at the fast rate when the pointer comes back.
    if (hot != kThumb && entered.Down) StartTimer(kRepeatDelay);
  }
}

void TLtLessScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The base runs first for every button; only the left one presses the bar.
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const TPoint p = Point(X, Y);
  FMouseDown = true;
  FLastMouse = p;
  // Layout is refreshed so the hit test matches the current position; FFirstTick gives every press
  // the long first delay.
  UpdateLayout();
  FRepeatMode = rmNone;
  FFirstTick = true;
  const int part = PartAt(p);
  if (part >= 0) {
    FPressedPart = part;
    FParts[static_cast<size_t>(part)].Down = true;
    Repaint();
    switch (part) {
      case kThumb:
        // The drag is measured from where the pointer and the thumb offset were at the press.
        FDragStartMouse = Along(p);
        FDragStartOffset = FThumbOffset;
        FDragging = true;
        break;
      case kFirstArrow:
        // One step at once, then the repeat after the long delay.
        StepFirstArrow();
        FRepeatMode = rmFirstArrow;
        StartTimer(kFirstDelay);
        break;
      case kSecondArrow:
      default:
        StepSecondArrow();
        FRepeatMode = rmSecondArrow;
        StartTimer(kFirstDelay);
        break;
    }
    return;
  }
  // A press outside the track that hits no part does nothing.
  if (!PtInRect(FTrackRect, p)) return;
  if (BeforeThumb(p)) {
    FRepeatMode = rmPageToMin;
    StartTimer(kFirstDelay);
    PageToMin();
  } else {
    FRepeatMode = rmPageToMax;
    StartTimer(kFirstDelay);
    PageToMax();
  }
}

void TLtLessScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseMove(Shift, X, Y);
  const TPoint p = Point(X, Y);
  FLastMouse = p;
  UpdateHot(p);
  // The new offset is the start offset plus the pointer's travel: 38 pixels from offset 76 gives
  // 114, and 114/152 × 90 = 67.5 rounds to 68.
  if (FDragging) SetPosition(PositionFromOffset(Along(p) - FDragStartMouse + FDragStartOffset));
}

void TLtLessScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseUp(Button, Shift, X, Y);
  // Only the left button presses the bar, so only its release ends a press.
  if (Button != mbLeft) return;
  FMouseDown = false;
  // Track paging stops on release wherever the pointer is.
  if (FRepeatMode == rmPageToMin || FRepeatMode == rmPageToMax) StopRepeat();
  const int pressed = FPressedPart;
  FPressedPart = -1;
  if (pressed < 0) return;
  TPartState& p = FParts[static_cast<size_t>(pressed)];
  p.Down = false;
  // A released part stays lit only while the pointer is still over it.
  if (FHotPart != pressed) p.Hot = false;
  if (pressed == kThumb)
    FDragging = false;
  else
    StopRepeat();
  Repaint();
  // OnLastChange is raised only when a thumb drag ends, not for arrow or page steps.
  if (pressed == kThumb && OnLastChange) OnLastChange(this);
}

void TLtLessScrollBar::CMMouseLeave(TMessage&) {
  if (ComponentState() & csDesigning) return;
  // Lighting is cleared on leaving only when nothing is held; paging stops once the pointer leaves
  // during a press.
  if (FHotPart >= 0 && FPressedPart < 0 && !FDragging) {
    FParts[static_cast<size_t>(FHotPart)].Hot = false;
    FHotPart = -1;
    Repaint();
  }
  if (FMouseDown && (FRepeatMode == rmPageToMin || FRepeatMode == rmPageToMax)) StopRepeat();
}

bool TLtLessScrollBar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TLtGraphicControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  TWinControl* parent = Parent();
  // Handled only when the base declines and the parent can take the focus and has it; a downward
  // turn (delta ≤ 0) adds one line step.
  if (parent == nullptr || !parent->CanFocus() || !parent->Focused()) return false;
  SetPosition(WheelDelta <= 0 ? FPosition + FLineStep : FPosition - FLineStep);
  return true;
}

void TLtLessScrollBar::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_MOUSELEAVE) {
    // Leave handling runs after the base class has handled the message.
    TLtGraphicControl::Dispatch(Message);
    CMMouseLeave(Message);
    return;
  }
  TLtGraphicControl::Dispatch(Message);
}
