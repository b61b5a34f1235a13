#include "platform/os/Sound.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/Resources.h"
#include "platform/os/SharedLibrary.h"

namespace {

// Device buffer length in sample frames: short enough that a click sounds
// at once, long enough not to wake the audio thread needlessly.
constexpr Uint16 kDeviceFrames = 1024;

// SDL, opened by the first sound on the sound thread (see SharedLibrary.h).
struct TSdl {
  decltype(&::SDL_LogSetOutputFunction) LogSetOutputFunction = nullptr;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&::SDL_Quit) Quit = nullptr;
  decltype(&::SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_RWFromConstMem) RWFromConstMem = nullptr;
  decltype(&::SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::SDL_ClearQueuedAudio) ClearQueuedAudio = nullptr;
  decltype(&::SDL_QueueAudio) QueueAudio = nullptr;
  decltype(&::SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&::SDL_FreeWAV) FreeWAV = nullptr;
  decltype(&::SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  bool Ok = false;
};

const TSdl& Sdl() {
  static const TSdl sdl = [] {
    TSdl s;
    TSharedLibrary lib("libSDL2-2.0.so.0");
    s.Ok = lib.Find("SDL_LogSetOutputFunction", s.LogSetOutputFunction) &&
           lib.Find("SDL_QuitSubSystem", s.QuitSubSystem) && lib.Find("SDL_Quit", s.Quit) &&
           lib.Find("SDL_GetQueuedAudioSize", s.GetQueuedAudioSize) &&
           lib.Find("SDL_SetHint", s.SetHint) && lib.Find("SDL_InitSubSystem", s.InitSubSystem) &&
           lib.Find("SDL_RWFromConstMem", s.RWFromConstMem) &&
           lib.Find("SDL_LoadWAV_RW", s.LoadWAV_RW) &&
           lib.Find("SDL_OpenAudioDevice", s.OpenAudioDevice) &&
           lib.Find("SDL_ClearQueuedAudio", s.ClearQueuedAudio) &&
           lib.Find("SDL_QueueAudio", s.QueueAudio) &&
           lib.Find("SDL_PauseAudioDevice", s.PauseAudioDevice) &&
           lib.Find("SDL_FreeWAV", s.FreeWAV) &&
           lib.Find("SDL_CloseAudioDevice", s.CloseAudioDevice);
    return s;
  }();
  return sdl;
}

// alsa-lib reports a machine without a sound card on standard error while
// the audio system probes for a device; a launcher has nothing to say about
// that. Its handler type is variadic.
extern "C" void LtQuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAudioLibraries() {
  Sdl().LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  // The library stays loaded (SDL opens the same instance), so the handler
  // stays in place for the whole run.
  using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
  SetHandler set = nullptr;
  if (TSharedLibrary("libasound.so.2").Find("snd_lib_error_set_handler", set))
    set(LtQuietAlsaError);
}

bool SameFormat(const SDL_AudioSpec& A, const SDL_AudioSpec& B) {
  return A.freq == B.freq && A.format == B.format && A.channels == B.channels;
}

// Owns everything SDL: the subsystem, the device and the thread that talks
// to them. The user-interface thread only hands over wave images.
class TSoundWorker {
 public:
  ~TSoundWorker() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
  }

  void Play(std::vector<uint8_t> Wave) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FPending = std::make_unique<std::vector<uint8_t>>(std::move(Wave));
      FBusy = true;
      if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
    }
    FWake.notify_all();
  }

  bool WaitIdle(int TimeoutMs) {
    std::unique_lock<std::mutex> lock(FMutex);
    return FIdle.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [this] { return !FBusy; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
      if (FDevice == 0)
        FWake.wait(lock, [this] { return FPending || FStop; });
      else
        FWake.wait_for(lock, RemainingPlayTime(), [this] { return FPending || FStop; });
      if (FStop) break;
      std::unique_ptr<std::vector<uint8_t>> job = std::move(FPending);
      lock.unlock();
      if (job)
        Start(*job);
      else
        CloseWhenDrained();
      lock.lock();
      FBusy = FPending != nullptr || FDevice != 0;
      if (!FBusy) FIdle.notify_all();
    }
    lock.unlock();
    CloseDevice();
    if (!Sdl().Ok) return;
    if (FAudioUp) Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    // Nothing else in the program uses SDL: let it free its hints and this
    // thread's own storage too.
    Sdl().Quit();
  }

  // How long the queued samples and the device buffer still take to play.
  std::chrono::milliseconds RemainingPlayTime() const {
    const int frameBytes =
        static_cast<int>(SDL_AUDIO_BITSIZE(FDeviceFormat.format) / 8) * FDeviceFormat.channels;
    const long long perSecond = static_cast<long long>(FDeviceFormat.freq) * frameBytes;
    const long long queued = Sdl().GetQueuedAudioSize(FDevice);
    const long long ms =
        perSecond > 0 ? (queued + 2LL * kDeviceFrames * frameBytes) * 1000 / perSecond : 10;
    return std::chrono::milliseconds(ms + 1);
  }

  bool EnsureAudio() {
    if (FAudioUp) return true;
    SilenceAudioLibraries();
    // The program handles its own signals; SDL must not turn them into
    // events nobody reads.
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    FAudioUp = Sdl().InitSubSystem(SDL_INIT_AUDIO) == 0;
    return FAudioUp;
  }

  void Start(const std::vector<uint8_t>& Wave) {
    // Without SDL on the machine the program is silent, as without a sound device.
    if (!Sdl().Ok) return;
    // Parse first: bytes that are no wave never wake the audio system.
    if (Wave.size() > static_cast<size_t>(SDL_MAX_SINT32)) return;
    SDL_RWops* rw =
        Wave.empty() ? nullptr : Sdl().RWFromConstMem(Wave.data(), static_cast<int>(Wave.size()));
    if (rw == nullptr) return;
    SDL_AudioSpec waveFormat;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (Sdl().LoadWAV_RW(rw, 1, &waveFormat, &samples, &length) == nullptr) return;
    if (length > 0 && EnsureAudio()) {
      if (FDevice != 0 && !SameFormat(waveFormat, FDeviceFormat)) CloseDevice();
      if (FDevice == 0) {
        // Opened in the wave's own format: SDL converts for the hardware
        // where it must, and the samples reach the driver untouched where
        // it need not.
        waveFormat.samples = kDeviceFrames;
        waveFormat.callback = nullptr;
        waveFormat.userdata = nullptr;
        FDevice = Sdl().OpenAudioDevice(nullptr, 0, &waveFormat, nullptr, 0);
        if (FDevice != 0) FDeviceFormat = waveFormat;
      } else {
        Sdl().ClearQueuedAudio(FDevice);  // the new sound replaces the old
      }
      if (FDevice != 0) {
        Sdl().QueueAudio(FDevice, samples, length);
        Sdl().PauseAudioDevice(FDevice, 0);
      }
    }
    Sdl().FreeWAV(samples);
  }

  void CloseWhenDrained() {
    if (FDevice != 0 && Sdl().GetQueuedAudioSize(FDevice) == 0) CloseDevice();
  }

  void CloseDevice() {
    if (FDevice == 0) return;
    Sdl().CloseAudioDevice(FDevice);
    FDevice = 0;
  }

  std::mutex FMutex;
  std::condition_variable FWake, FIdle;
  std::unique_ptr<std::vector<uint8_t>> FPending;
  bool FStop = false;
  bool FBusy = false;
  std::thread FThread;
  // Used by the worker thread only.
  bool FAudioUp = false;
  SDL_AudioDeviceID FDevice = 0;
  SDL_AudioSpec FDeviceFormat{};
};

TSoundWorker& Worker() {
  static TSoundWorker worker;
  return worker;
}

LtSoundSink& Sink() {
  static LtSoundSink sink;
  return sink;
}

}  // namespace

void LtPlayWave(const uint8_t* Data, size_t Size) {
  if (Sink()) {
    Sink()(Data, Size);
    return;
  }
  Worker().Play(Data != nullptr ? std::vector<uint8_t>(Data, Data + Size) : std::vector<uint8_t>());
}

bool LtPlaySoundResource(std::string_view Name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!LtFindResource(Name, RT_WAVE, &data, &size)) return false;
  LtPlayWave(data, size);
  return true;
}

void LtSetSoundSink(LtSoundSink Sink) {
  ::Sink() = std::move(Sink);
}

bool LtWaitSoundIdle(int TimeoutMs) {
  return Worker().WaitIdle(TimeoutMs);
}
