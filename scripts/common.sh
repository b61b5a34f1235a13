# Shared by run.sh and test.sh: what the program needs to build and run.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config zlib1g-dev libfreetype-dev libfontconfig-dev
  libpugixml-dev libsdl2-dev libx11-dev libxext-dev libxrandr-dev fontconfig fonts-wine fonts-wqy-microhei fonts-dejavu-core
  libcanberra-dev sound-theme-freedesktop libsystemd-dev)
# What the program hands work to at run time (links, mail, help).
RUN_PACKAGES=(xdg-utils)
# dbus-daemon: the tray tests run a private session bus. x11-xserver-utils: xrandr splits the
# test screen into monitors. python3-gi and gir1.2-glib-2.0: the desktop
# entry reader is compared with GLib's; xterm, htop, lxterminal, galculator and lxtask install
# entries (some translated) for that comparison and a terminal whose icon a tool borrows.
TEST_PACKAGES=(clang-format libgtest-dev libbenchmark-dev libpng-dev libxfixes-dev libxtst-dev xvfb xauth openbox xdotool xclip x11-utils x11-xserver-utils
  x11-apps imagemagick tint2 dpkg-dev desktop-file-utils clang libclang-rt-dev
  unicode-data libbz2-dev fzf dbus-daemon xsettingsd
  python3-gi gir1.2-glib-2.0 xterm htop lxterminal galculator lxtask)
# The Windows program, cross-built with mingw-w64 and tested under wine (scripts/test-windows.sh).
# FreeType, pugixml and libpng come from Debian's source packages (scripts/windows-deps.sh).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev dpkg-dev)
# The other desktops the launcher's real-desktop tests run under (LT_TEST_DESKTOP): two more
# window managers on Xvfb, and the Wayland compositors of Debian's desktops, headless, with Xwayland.
DESKTOP_PACKAGES=(fluxbox icewm weston mutter kwin-wayland xwayland)
# The fuzz targets (scripts/fuzz.sh): Clang with its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
