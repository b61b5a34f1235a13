#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("lantu 0.1.0");
      return 0;
    }
  }
  std::puts("usage: lantu [--config FILE] [--backend headless|x11] [--screenshot FILE.png]");
  return 0;
}
