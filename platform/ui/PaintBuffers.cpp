#include "platform/ui/PaintBuffers.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/Scale.h"
#include "platform/ui/Windows.h"

namespace {

// Below this a buffer comes from the heap and is not kept (malloc maps larger blocks itself).
constexpr size_t kPooledMinBytes = 64 * 1024;
// How long returned buffers wait for the next paint.
constexpr UINT kKeepMs = 1000;
// Paints nest at most a few deep (a double-buffered control with a buffer of its own); more
// idle buffers than this would only be sizes that are no longer painted.
constexpr size_t kMaxIdle = 4;

struct TPool {
  std::vector<std::unique_ptr<TBitmap>> Idle;
  UINT_PTR Timer = 0;
};

TPool& Pool() {
  static TPool pool;
  return pool;
}

size_t BytesOf(const TBitmap& B) {
  return static_cast<size_t>(B.DeviceWidth()) * B.DeviceHeight() * 4;
}

void GiveBack(HWND, UINT, UINT_PTR, DWORD) {
  TPool& pool = Pool();
  if (pool.Timer) KillTimer(nullptr, pool.Timer);
  pool.Timer = 0;
  pool.Idle.clear();
}

}  // namespace

TPaintBuffer::TPaintBuffer(int Width, int Height, bool Clear) {
  Width = std::max(1, Width);
  Height = std::max(1, Height);
  // Drawn to be copied onto a window: at the window's scale, so that text copied from it stays
  // sharp.
  const double scale = LtDisplayScale();
  FPooled = static_cast<size_t>(Width) * Height * 4 >= kPooledMinBytes;
  if (FPooled) {
    auto& idle = Pool().Idle;
    auto it = std::find_if(idle.begin(), idle.end(), [&](const std::unique_ptr<TBitmap>& B) {
      return B->Width() == Width && B->Height() == Height && B->Scale() == scale;
    });
    if (it != idle.end()) {
      FBitmap = std::move(*it);
      idle.erase(it);
      FBitmap->ResetCanvas();  // nothing of the last paint's drawing state carries over
      if (Clear) FBitmap->Fill(clBlack);
      return;
    }
  }
  // A new bitmap starts with every pixel 0.
  FBitmap = std::make_unique<TBitmap>(0, 0, pf32bit);
  FBitmap->SetScale(scale);
  FBitmap->SetSize(Width, Height);
}

TPaintBuffer::~TPaintBuffer() {
  if (!FPooled) return;
  TPool& pool = Pool();
  pool.Idle.push_back(std::move(FBitmap));
  if (pool.Idle.size() > kMaxIdle) pool.Idle.erase(pool.Idle.begin());
  // Each return moves the give-back a full second on.
  pool.Timer = SetTimer(nullptr, pool.Timer, kKeepMs, &GiveBack);
}

size_t LtIdlePaintBufferBytes() {
  size_t bytes = 0;
  for (const auto& b : Pool().Idle) bytes += BytesOf(*b);
  return bytes;
}
