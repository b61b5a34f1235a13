#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it without changing this machine: its
# contents and fields with dpkg-deb, its menu entry with desktop-file-validate, that apt could
# install it (a simulation), and the packaged program started from an unpacked copy. The copy is
# run from a private mount namespace in which it sits under /usr/local/bin, where an installed
# launcher would be, so that it keeps its catalogue per user; nothing outside that namespace sees
# it. Needs root for the namespace (sudo is used otherwise). Usage: scripts/test-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: test-package.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
passed=0
failed=0
check() {  # check "what" command...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "package: FAILED: $what" >&2
  fi
}

(cd "$build" && rm -f lantu_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/lantu_*.deb)
echo "package: $(basename "$deb")"

# Exactly what the package is meant to hold: the program, its menu entry, its icons, the README
# that 使用帮助 opens with its pictures, and the notice of the Unicode data built in.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/files"
{
  cat <<'EOF'
./usr/bin/lantu
./usr/share/applications/lantu.desktop
./usr/share/doc/lantu/README.md
./usr/share/doc/lantu/unicode-license.txt
./usr/share/icons/hicolor/16x16/apps/lantu.png
./usr/share/icons/hicolor/256x256/apps/lantu.png
./usr/share/icons/hicolor/32x32/apps/lantu.png
./usr/share/icons/hicolor/48x48/apps/lantu.png
EOF
  (cd "$(dirname "$0")/.." && for png in docs/*.png; do echo "./usr/share/doc/lantu/$png"; done)
} | sort >"$work/expected"
check "the package holds exactly the program, its desktop entry, icons, help and data notice" \
  diff "$work/expected" "$work/files"
check "no maintainer scripts" bash -c "! dpkg-deb --ctrl-tarfile '$deb' | tar -t | grep -Eq 'preinst|postinst|prerm|postrm'"
depends=$(dpkg-deb --field "$deb" Depends)
for need in libsdl2-2.0-0 libcanberra0 libsystemd0 libx11-6 libfreetype6 libfontconfig1 xdg-utils shared-mime-info adwaita-icon-theme fonts-wine; do
  check "Depends names $need" grep -q "$need" <<<"$depends"
done
check "apt could install it with its dependencies (simulated)" \
  bash -c "apt-get install --simulate -qq '$deb' >/dev/null 2>&1"
dpkg-deb --extract "$deb" "$work/root"
check "the desktop entry is valid" desktop-file-validate "$work/root/usr/share/applications/lantu.desktop"
check "the desktop entry starts the packaged program" \
  grep -qx 'Exec=lantu' "$work/root/usr/share/applications/lantu.desktop"

# The packaged program, where an installed one would be, on a scratch display and home folder.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"
home="$work/home"
mkdir -p "$home"
cat >"$work/use.sh" <<'EOF'
#!/usr/bin/env bash
# Runs inside the private mount namespace: the packaged program appears as /usr/local/bin/lantu.
set -euo pipefail
work=$1
mount -t tmpfs lantu-package-test /usr/local/bin
cp "$work/root/usr/bin/lantu" /usr/local/bin/lantu
export HOME="$work/home" XDG_CONFIG_HOME=""
/usr/local/bin/lantu 2>"$work/stderr" &
pid=$!
code=0
timeout 20 xdotool search --sync --onlyvisible --classname LtForm >/dev/null || code=1
echo "shown=$code" >"$work/result"
[ -s "$HOME/.config/lantu/ToolsConfig.dat" ] && echo "per-user=0" >>"$work/result"
[ ! -e /usr/local/bin/ToolsConfig.dat ] && echo "beside=0" >>"$work/result"
timeout 10 /usr/local/bin/lantu && echo "handed=0" >>"$work/result"
kill -0 "$pid" && echo "still=0" >>"$work/result"
kill "$pid"
wait "$pid" 2>/dev/null || true
# A home folder that cannot hold the catalogue: the error names the folder.
touch "$work/not-a-folder"
status=0
HOME="$work/not-a-folder/home" timeout 10 /usr/local/bin/lantu 2>"$work/stderr2" || status=$?
[ "$status" -ne 0 ] && echo "refused=0" >>"$work/result"
grep -q "$work/not-a-folder/home/.config/lantu" "$work/stderr2" && echo "named=0" >>"$work/result"
true
EOF
chmod +x "$work/use.sh"
DISPLAY="$display" $SUDO unshare --mount --propagation private "$work/use.sh" "$work"
result() { grep -qx "$1=0" "$work/result"; }
check "the packaged launcher shows its window" result shown
check "it created the per-user catalogue" result per-user
check "nothing was written beside the program" result beside
check "a second start hands over and ends with success" result handed
check "the first one was still running" result still
check "an unusable home folder is an error" result refused
check "which names the folder" result named
check "the system's own /usr/local/bin never saw the program" test ! -e /usr/local/bin/lantu

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
