# Shared by run.sh and test.sh: what the program needs to build and run.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config zlib1g-dev libfreetype-dev libfontconfig-dev
  libpugixml-dev libsdl2-dev libx11-dev libxext-dev fontconfig fonts-wine fonts-wqy-microhei fonts-dejavu-core
  libcanberra-dev sound-theme-freedesktop libsystemd-dev)
# What the program hands work to at run time (links, mail, help).
RUN_PACKAGES=(xdg-utils)
# dbus-daemon: the tray tests run a private session bus.
TEST_PACKAGES=(clang-format libgtest-dev libbenchmark-dev libpng-dev libxfixes-dev xvfb xauth openbox xdotool xclip x11-utils
  x11-apps imagemagick tint2 dpkg-dev desktop-file-utils clang libclang-rt-dev
  unicode-data libbz2-dev fzf dbus-daemon)
# The fuzz targets (scripts/fuzz.sh): Clang with its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
