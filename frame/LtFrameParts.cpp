#include "frame/LtFrameParts.h"

namespace {

// A control's cursor shows at once when the pointer is over it, not only at the next move.
void ShowCursorNow(TControl* Control) {
  if (Screen->Cursor() != crDefault || GetCapture() != nullptr) return;
  TPoint p;
  GetCursorPos(&p);
  if (FindDragTarget(p, false) != Control) return;
  TCursor cur = Control->Cursor();
  ::SetCursor(Screen->Cursors(cur == crDefault ? crArrow : cur));
}

}  // namespace

namespace lt_frame {

TLtSkinConfig& Cfg() {
  return SkinManagers.Config();
}

int SysBtnH() {
  // The frame's metrics, buttons' included, live on the frame part; the button image has none.
  return Cfg().GetSkinValue(kFramePart, "SysBtnH", 18);
}

int TitleLeftR(int& Cache) {
  if (Cache == 0) Cache = Cfg().GetSkinValue(kFramePart, "TitleLeftR", 8);
  return Cache;
}

void SetCursorNow(TControl* Control, TCursor Cursor) {
  if (Control->Cursor() == Cursor) return;
  Control->SetCursor(Cursor);
  ShowCursorNow(Control);
}

void StartSizing(TCustomForm* Form, WPARAM Command) {
  if (Form == nullptr || !Form->HandleAllocated()) return;
  ReleaseCapture();
  DefWindowProc(Form->Handle(), WM_SYSCOMMAND, Command, 0);
}

}  // namespace lt_frame
