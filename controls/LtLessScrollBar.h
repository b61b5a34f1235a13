#pragma once
// The skinned scroll bar without a window of its own. The item views create
// one or two as children, push range, page and position into them with
// SetParams and listen to OnChange. It paints from the "ScrollBar" skin part
// over a track strip, tracks which of its three parts (thumb, first arrow,
// second arrow) is hot or pressed, steps on arrow and track presses,
// repeats those steps while the button is held (on a timer of its own) and
// lets the thumb be dragged.
#include <array>

#include "controls/LtSkinCtrlBase.h"
#include "platform/ui/Controls.h"

class TLtLessScrollBar : public TLtGraphicControl {
 public:
  // Indexes of the three parts.
  enum : int { kThumb = 0, kFirstArrow = 1, kSecondArrow = 2 };
  // What a held button repeats.
  enum TRepeatMode : int { rmNone = 0, rmFirstArrow, rmSecondArrow, rmPageToMin, rmPageToMax };

  struct TPartState {
    TRect Rect;
    bool Hot = false;
    bool Down = false;
  };

  explicit TLtLessScrollBar(TComponent* AOwner);
  ~TLtLessScrollBar() override;
  std::string ClassName() const override { return "TLtLessScrollBar"; }

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int Min() const { return FMin; }
  void SetMin(int Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  int PageSize() const { return FPageSize; }
  void SetPageSize(int Value);
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  // Configures the whole range at once, without OnChange.
  void SetParams(int AMin, int AMax, int APosition, int APageSize);

  // The layout as last computed (for hosts and checks).
  const TPartState& Part(int Index) const { return FParts[static_cast<size_t>(Index)]; }
  TRect TrackRect() const { return FTrackRect; }
  int HotPart() const { return FHotPart; }
  int PressedPart() const { return FPressedPart; }
  TRepeatMode RepeatMode() const { return FRepeatMode; }
  bool Dragging() const { return FDragging; }
  // Recomputes the part rectangles from the size and the range.
  void UpdateLayout();

  TNotifyEvent OnChange;
  TNotifyEvent OnPageUp;
  TNotifyEvent OnPageDown;
  // The left button came up after pressing the thumb.
  TNotifyEvent OnLastChange;
  // Replace the default step of the first (left / top) and the second
  // (right / bottom) arrow. The names follow the values, not the arrows.
  TNotifyEvent OnDownButtonClick;
  TNotifyEvent OnUpButtonClick;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void Dispatch(TMessage& Message) override;

 private:
  void CMMouseLeave(TMessage& Message);
  void TimerWndProc(TMessage& Message);
  void WMTimer();
  void StartTimer(UINT Ms);
  void StopTimer();
  void StopRepeat();
  void StepFirstArrow();
  void StepSecondArrow();
  void PageToMin();
  void PageToMax();
  void UpdateHot(TPoint P);
  int PartAt(TPoint P) const;
  int Along(TPoint P) const { return FKind == sbHorizontal ? P.X : P.Y; }
  bool BeforeThumb(TPoint P) const;
  bool AfterThumb(TPoint P) const;
  int ClampPosition(int Value) const;
  int PositionFromOffset(int Offset);
  void PaintCell(int Part, int Row);
  void PaintThumb();

  TScrollBarKind FKind = sbHorizontal;
  int FMin = 0;
  int FMax = 100;
  int FPageSize = 0;
  int FPosition = 0;

  std::array<TPartState, 3> FParts;
  TRect FTrackRect;
  int FTrackStart = 0;
  int FTrackEnd = 0;
  int FThumbOffset = 0;
  int FHotPart = -1;
  int FPressedPart = -1;
  TRepeatMode FRepeatMode = rmNone;
  bool FMouseDown = false;
  bool FDragging = false;
  bool FFirstTick = false;
  int FDragStartMouse = 0;
  int FDragStartOffset = 0;
  TPoint FLastMouse;
  int FLineStep = 1;
  int FPageStep = 1;
  bool FTimerRunning = false;
  HWND FTimerWindow = nullptr;
};
