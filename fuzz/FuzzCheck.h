#pragma once
// What every fuzz target shares: a property that fails stops the run with
// a message, so libFuzzer saves the input as a crash case.
#include <cstdio>
#include <cstdlib>

#define LT_FUZZ_REQUIRE(Condition)                                                          \
  do {                                                                                      \
    if (!(Condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #Condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)
