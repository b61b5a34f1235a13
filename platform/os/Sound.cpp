#include "platform/os/Sound.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/Resources.h"

namespace {

// Device buffer length in sample frames: short enough that a click sounds
// at once, long enough not to wake the audio thread needlessly.
constexpr Uint16 kDeviceFrames = 1024;

// alsa-lib reports a machine without a sound card on standard error while
// the audio system probes for a device; a launcher has nothing to say about
// that. Its handler type is variadic.
extern "C" void LtQuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAudioLibraries() {
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  // The library stays loaded (SDL opens the same instance), so the handler
  // stays in place for the whole run.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(LtQuietAlsaError);
  }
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
    if (FAudioUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Nothing else in the program uses SDL: let it free its hints and this
    // thread's own storage too.
    SDL_Quit();
  }

  // How long the queued samples and the device buffer still take to play.
  std::chrono::milliseconds RemainingPlayTime() const {
    const int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(FDeviceFormat.format) / 8) * FDeviceFormat.channels;
    const long long perSecond = static_cast<long long>(FDeviceFormat.freq) * frameBytes;
    const long long queued = SDL_GetQueuedAudioSize(FDevice);
    const long long ms =
        perSecond > 0 ? (queued + 2LL * kDeviceFrames * frameBytes) * 1000 / perSecond : 10;
    return std::chrono::milliseconds(ms + 1);
  }

  bool EnsureAudio() {
    if (FAudioUp) return true;
    SilenceAudioLibraries();
    // The program handles its own signals; SDL must not turn them into
    // events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    FAudioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return FAudioUp;
  }

  void Start(const std::vector<uint8_t>& Wave) {
    // Parse first: bytes that are no wave never wake the audio system.
    if (Wave.size() > static_cast<size_t>(SDL_MAX_SINT32)) return;
    SDL_RWops* rw =
        Wave.empty() ? nullptr : SDL_RWFromConstMem(Wave.data(), static_cast<int>(Wave.size()));
    if (rw == nullptr) return;
    SDL_AudioSpec waveFormat;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &waveFormat, &samples, &length) == nullptr) return;
    if (length > 0 && EnsureAudio()) {
      if (FDevice != 0 && !SameFormat(waveFormat, FDeviceFormat)) CloseDevice();
      if (FDevice == 0) {
        // Opened in the wave's own format: SDL converts for the hardware
        // where it must, and the samples reach the driver untouched where
        // it need not.
        waveFormat.samples = kDeviceFrames;
        waveFormat.callback = nullptr;
        waveFormat.userdata = nullptr;
        FDevice = SDL_OpenAudioDevice(nullptr, 0, &waveFormat, nullptr, 0);
        if (FDevice != 0) FDeviceFormat = waveFormat;
      } else {
        SDL_ClearQueuedAudio(FDevice);  // the new sound replaces the old
      }
      if (FDevice != 0) {
        SDL_QueueAudio(FDevice, samples, length);
        SDL_PauseAudioDevice(FDevice, 0);
      }
    }
    SDL_FreeWAV(samples);
  }

  void CloseWhenDrained() {
    if (FDevice != 0 && SDL_GetQueuedAudioSize(FDevice) == 0) CloseDevice();
  }

  void CloseDevice() {
    if (FDevice == 0) return;
    SDL_CloseAudioDevice(FDevice);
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
