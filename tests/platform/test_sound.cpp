// Wave playback through the real audio stack. SDL's disk driver stands in
// for the sound card: it writes exactly the samples the device was given to
// a file, so the test can see what would have come out of the speakers.
#include "platform/os/Sound.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/Resources.h"

namespace {

std::vector<uint8_t> FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le32(const uint8_t* P) { return P[0] | P[1] << 8 | P[2] << 16 | static_cast<uint32_t>(P[3]) << 24; }

// The samples of a PCM wave: the bytes of its "data" chunk.
std::vector<uint8_t> DataChunk(const std::vector<uint8_t>& Wave) {
  size_t at = 12;
  while (at + 8 <= Wave.size()) {
    const uint32_t size = Le32(&Wave[at + 4]);
    if (std::memcmp(&Wave[at], "data", 4) == 0 && at + 8 + size <= Wave.size())
      return {Wave.begin() + static_cast<long>(at + 8), Wave.begin() + static_cast<long>(at + 8 + size)};
    at += 8 + size + (size & 1);
  }
  return {};
}

std::vector<uint8_t> Floader() {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!LtFindResource("floader", RT_WAVE, &data, &size)) return {};
  return {data, data + size};
}

// Every test of this program plays into the same file, through SDL's disk
// driver, set up before anything has touched the audio system.
class SoundTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Output = std::filesystem::temp_directory_path() / ("lt-sound-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", Output.c_str(), 1);
  }
  static void TearDownTestSuite() { std::filesystem::remove(Output); }
  void SetUp() override {
    ASSERT_TRUE(LtWaitSoundIdle(20000));
    std::filesystem::remove(Output);
  }
  // What reached the driver since the last test, once playback has ended.
  std::vector<uint8_t> Played() {
    EXPECT_TRUE(LtWaitSoundIdle(20000)) << "playback never ended";
    return FileBytes(Output);
  }

  static inline std::filesystem::path Output;
};

bool AllSilent(const std::vector<uint8_t>& Bytes, size_t From) {
  for (size_t i = From; i < Bytes.size(); ++i)
    if (Bytes[i] != 0) return false;
  return true;
}

// Where the samples begin in what the driver got. The device may start with
// a buffer or two of silence before the sound is queued, and pads the last
// one with silence; in between the samples must arrive whole and unchanged.
// npos when they are not there like that.
size_t SamplesAt(const std::vector<uint8_t>& Out, const std::vector<uint8_t>& Samples) {
  auto at = std::search(Out.begin(), Out.end(), Samples.begin(), Samples.end());
  if (at == Out.end()) return std::string::npos;
  const size_t start = static_cast<size_t>(at - Out.begin());
  for (size_t i = 0; i < start; ++i)
    if (Out[i] != 0) return std::string::npos;
  if (!AllSilent(Out, start + Samples.size())) return std::string::npos;
  return start;
}

// One device buffer: 1024 frames of 16-bit mono.
constexpr size_t kBufferBytes = 2048;

}  // namespace

TEST_F(SoundTest, FloaderReachesTheDriverByteForByte) {
  const std::vector<uint8_t> samples = DataChunk(Floader());
  ASSERT_GT(samples.size(), 1000u) << "the resource has no samples";
  ASSERT_TRUE(LtPlaySoundResource("floader"));
  const std::vector<uint8_t> out = Played();
  const size_t at = SamplesAt(out, samples);
  ASSERT_NE(at, std::string::npos) << "the samples arrived changed";
  EXPECT_EQ(at % 2, 0u) << "the samples are out of step with the frames";
  EXPECT_LE(out.size() - samples.size(), 4 * kBufferBytes) << "the device kept running after the sound";
}

TEST_F(SoundTest, PlayingAgainAfterTheEndPlaysTheWholeSoundAgain) {
  const std::vector<uint8_t> samples = DataChunk(Floader());
  ASSERT_TRUE(LtPlaySoundResource("FLOADER"));  // names ignore case, as every resource's
  ASSERT_TRUE(LtWaitSoundIdle(20000));
  std::filesystem::remove(Output);
  ASSERT_TRUE(LtPlaySoundResource("floader"));
  const std::vector<uint8_t> out = Played();
  EXPECT_NE(SamplesAt(out, samples), std::string::npos);
}

TEST_F(SoundTest, MissingOrMalformedWavesPlayNothing) {
  EXPECT_FALSE(LtPlaySoundResource("NoSuchSound"));
  EXPECT_FALSE(LtPlaySoundResource("trackbarDrag")) << "a PNG is not a sound";

  const std::vector<uint8_t> good = Floader();
  ASSERT_GT(good.size(), 44u);
  auto patched = [&](size_t At, std::vector<uint8_t> Bytes) {
    std::vector<uint8_t> w = good;
    std::copy(Bytes.begin(), Bytes.end(), w.begin() + static_cast<long>(At));
    return w;
  };
  const struct {
    const char* What;
    std::vector<uint8_t> Wave;
  } cases[] = {
      {"no bytes", {}},
      {"only the RIFF tag", {'R', 'I', 'F', 'F'}},
      {"cut inside the format chunk", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"not RIFF", patched(0, {'R', 'I', 'F', 'X'})},
      {"not WAVE", patched(8, {'A', 'V', 'I', ' '})},
      {"no channels", patched(22, {0, 0})},
      {"no sample rate", patched(24, {0, 0, 0, 0})},
      {"unknown encoding", patched(20, {0x34, 0x12})},
      {"format chunk longer than the file", patched(16, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"3-bit samples", patched(34, {3, 0})},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    LtPlayWave(c.Wave.data(), c.Wave.size());
    ASSERT_TRUE(LtWaitSoundIdle(20000));
    EXPECT_FALSE(std::filesystem::exists(Output)) << "a device was opened";
  }
  LtPlayWave(nullptr, 0);
  ASSERT_TRUE(LtWaitSoundIdle(20000));
  EXPECT_FALSE(std::filesystem::exists(Output));
}

TEST_F(SoundTest, AWaveCutShortPlaysWhatIsThere) {
  const std::vector<uint8_t> good = Floader();
  const std::vector<uint8_t> samples = DataChunk(good);
  const std::vector<uint8_t> cut(good.begin(), good.begin() + 44 + 1000);
  LtPlayWave(cut.data(), cut.size());
  const std::vector<uint8_t> out = Played();
  // Either nothing, or the samples that are there between silence: never
  // bytes from beyond the end of the image.
  if (out.empty()) return;
  EXPECT_NE(SamplesAt(out, std::vector<uint8_t>(samples.begin(), samples.begin() + 1000)), std::string::npos);
}

TEST_F(SoundTest, TheAudioSystemLeavesTheProgramsSignalsAlone) {
  ASSERT_TRUE(LtPlaySoundResource("floader"));
  ASSERT_TRUE(LtWaitSoundIdle(20000));
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction now;
    ASSERT_EQ(sigaction(sig, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << sig;
  }
}

TEST_F(SoundTest, TheSinkSeesWhatWouldPlayAndTheDeviceNothing) {
  std::vector<std::vector<uint8_t>> seen;
  LtSetSoundSink([&](const uint8_t* Data, size_t Size) { seen.emplace_back(Data, Data + Size); });
  EXPECT_TRUE(LtPlaySoundResource("floader"));
  EXPECT_FALSE(LtPlaySoundResource("missing"));
  LtSetSoundSink(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], Floader());
  EXPECT_TRUE(Played().empty());
}

// Runs this test program again, alone with `Test`, in a clean process with
// `Driver` as the audio driver (empty: SDL's own choice); gives back what it
// wrote on standard error, and whether it passed.
std::string StderrOfChild(const char* Test, const char* Driver, bool& Passed) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "pipe failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  const std::string filter = std::string("--gtest_filter=") + Test;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  std::vector<std::string> env = {"LT_SOUND_CHILD=1", "HOME=" + std::string(getenv("HOME") ? getenv("HOME") : "/")};
  if (*Driver) env.push_back(std::string("SDL_AUDIODRIVER=") + Driver);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string err;
  char buf[512];
  ssize_t n;
  while (rc == 0 && (n = read(pipeFds[0], buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  Passed = rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return err;
}

// Played in the child process of the test below.
TEST(SoundChild, PlaysTheSound) {
  if (!getenv("LT_SOUND_CHILD")) GTEST_SKIP() << "runs only in the child of PlayingPrintsNothing";
  EXPECT_TRUE(LtPlaySoundResource("floader"));
  EXPECT_TRUE(LtWaitSoundIdle(20000));
}

// With the system's audio (on a build machine usually no sound card at all)
// playing says nothing on the terminal: the audio libraries' own complaints
// are kept quiet. ALSA without a card complains loudest, so it is tried on
// its own too.
TEST(SoundQuiet, PlayingPrintsNothing) {
  for (const char* driver : {"", "alsa", "pulseaudio"}) {
    SCOPED_TRACE(std::string("driver: ") + driver);
    bool passed = false;
    EXPECT_EQ(StderrOfChild("SoundChild.PlaysTheSound", driver, passed), "");
    EXPECT_TRUE(passed);
  }
}
