# Shared by run.sh and test.sh: what the program needs to build and run.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config zlib1g-dev libfreetype-dev libfontconfig-dev
  libpugixml-dev libx11-dev libxext-dev fontconfig fonts-wine fonts-wqy-microhei fonts-dejavu-core)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev libpng-dev libxfixes-dev xvfb xauth openbox xdotool xclip x11-utils
  x11-apps imagemagick tint2 clang libclang-rt-dev)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
