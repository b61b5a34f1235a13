/*
 * Checks that ParseCommandLine turns a list of words into a TCommandLine whose fields hold each
 * option's value, or returns a false result with a message in the error string that names the
 * mistake.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, ParsesEveryOption) {
  std::string error;
  auto cl = ParseCommandLine(
      {"--config", "/tmp/my tools.dat", "--backend", "headless", "--screenshot", "out.png"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->ConfigFile, "/tmp/my tools.dat");
  EXPECT_EQ(cl->Backend, TCommandLine::TBackend::Headless);
  EXPECT_EQ(cl->ScreenshotFile, "out.png");
  EXPECT_FALSE(cl->ShowHelp);
  EXPECT_FALSE(cl->Toggle);
  cl = ParseCommandLine({"--toggle", "--config", "a.dat"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_TRUE(cl->Toggle);
}

TEST(CommandLine, MistakesAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--config"}, "--config needs a value"},
      {{"--backend", "wayland"}, "unknown backend \"wayland\" (use headless or x11)"},
      {{"-x"}, "unknown option \"-x\""},
      {{"--screenshot", ""}, "--screenshot needs a value"},
  };
  // Each case must produce exactly its own message, and the error string is fresh for every case,
  // so an earlier message cannot satisfy a later check.
  for (const Case& k : cases) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(k.args, error));
    EXPECT_EQ(error, k.message);
  }
}
