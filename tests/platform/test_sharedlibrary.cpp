// Libraries opened at run time: found by soname, functions by name, and a missing library or
// function is an answer, not a crash.
#include "platform/os/SharedLibrary.h"

#include <gtest/gtest.h>

namespace {

using CreateFunction = int (*)(void**);

TEST(SharedLibrary, FindsTheEventSoundLibraryAndItsFunctions) {
  // The soname the program opens for event sounds, and a function it calls.
  TSharedLibrary lib("libcanberra.so.0");
  ASSERT_TRUE(lib.Loaded());
  CreateFunction create = nullptr;
  EXPECT_TRUE(lib.Find("ca_context_create", create));
  EXPECT_NE(create, nullptr);
  EXPECT_FALSE(lib.Find("ca_no_such_function", create));
  EXPECT_EQ(create, nullptr);
}

TEST(SharedLibrary, AMissingLibraryFindsNothing) {
  TSharedLibrary lib("liblantu-no-such-library.so.7");
  EXPECT_FALSE(lib.Loaded());
  CreateFunction f = reinterpret_cast<CreateFunction>(1);
  EXPECT_FALSE(lib.Find("anything", f));
  EXPECT_EQ(f, nullptr);
}

}  // namespace
