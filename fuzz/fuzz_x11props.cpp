// Other clients' window properties as the X11 backend reads them: the
// window manager's work area and current desktop, and panels' struts, with
// any values at all. The first bytes choose the screen size and how many
// values each property has; the rest are the values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/backend/x11/X11Properties.h"

namespace {

struct TReader {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;

  uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
  // Half the values as Xlib gives 32-bit data, half as any long at all.
  long Value() {
    if (Byte() & 1) {
      uint32_t V = 0;
      for (int I = 0; I < 4; ++I) V = V << 8 | Byte();
      return static_cast<long>(static_cast<int32_t>(V));
    }
    uint64_t V = 0;
    for (int I = 0; I < 8; ++I) V = V << 8 | Byte();
    long L;
    std::memcpy(&L, &V, sizeof L);
    return L;
  }
  std::vector<long> Values(size_t Count) {
    std::vector<long> Out;
    for (size_t I = 0; I < Count; ++I) Out.push_back(Value());
    return Out;
  }
};

bool Inside(const TRect& R, const TRect& Screen) {
  return R.Left >= Screen.Left && R.Top >= Screen.Top && R.Right <= Screen.Right &&
         R.Bottom <= Screen.Bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TReader In{Data, Size};
  const TSize Screen{1 + (In.Byte() << 8 | In.Byte()) % 8192,
                     1 + (In.Byte() << 8 | In.Byte()) % 8192};
  const TRect Whole(0, 0, Screen.cx, Screen.cy);
  const size_t AreaCount = In.Byte() % 24, DesktopCount = In.Byte() % 2,
               StrutCount = In.Byte() % 14;
  const std::vector<long> Area = In.Values(AreaCount);
  const std::vector<long> Desktop = In.Values(DesktopCount);
  const std::vector<long> Strut = In.Values(StrutCount);

  const TRect WorkArea = X11WorkAreaFrom(Screen, Area, Desktop);
  LT_FUZZ_REQUIRE(!WorkArea.IsEmpty() && Inside(WorkArea, Whole));

  const TRect Panel = X11BottomStrutRect(Screen, Strut);
  if (!Panel.IsEmpty()) {
    LT_FUZZ_REQUIRE(Inside(Panel, Whole) && Panel.Bottom == Screen.cy);
    LT_FUZZ_REQUIRE(Panel.Height() == Strut[3]);
  }
  for (const LtStrut& S : X11StrutAreas(Screen, Strut))
    LT_FUZZ_REQUIRE(!S.Area.IsEmpty() && Inside(S.Area, Whole));
  return 0;
}
