#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks it, installs it on this machine, starts the
# installed launcher on a scratch X display and removes the package again, checking that nothing
# is left behind. Needs root (it installs a package). Usage: scripts/test-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: test-package.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
xvfb_pid=""
lantu_pid=""
cleanup() {
  [ -n "$lantu_pid" ] && kill "$lantu_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  dpkg-query -W lantu >/dev/null 2>&1 && dpkg --purge lantu >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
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

# Exactly the program, its menu entry, its icons and the notice of the Unicode data built in.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/files"
cat >"$work/expected" <<'EOF'
./usr/bin/lantu
./usr/share/applications/lantu.desktop
./usr/share/doc/lantu/unicode-license.txt
./usr/share/icons/hicolor/16x16/apps/lantu.png
./usr/share/icons/hicolor/256x256/apps/lantu.png
./usr/share/icons/hicolor/32x32/apps/lantu.png
./usr/share/icons/hicolor/48x48/apps/lantu.png
EOF
check "the package holds exactly the program, its desktop entry, icons and data notice" diff "$work/expected" "$work/files"
check "no maintainer scripts" bash -c "! dpkg-deb --ctrl-tarfile '$deb' | tar -t | grep -Eq 'preinst|postinst|prerm|postrm'"
depends=$(dpkg-deb --field "$deb" Depends)
for need in libsdl2-2.0-0 libcanberra0 libx11-6 libfreetype6 libfontconfig1 xdg-utils shared-mime-info adwaita-icon-theme fonts-wine; do
  check "Depends names $need" grep -q "$need" <<<"$depends"
done
dpkg-deb --extract "$deb" "$work/root"
check "the desktop entry is valid" desktop-file-validate "$work/root/usr/share/applications/lantu.desktop"

# Install it as a user would, then use it.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
check "installed" test -x /usr/bin/lantu
home="$work/home"
mkdir -p "$home"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
HOME="$home" XDG_CONFIG_HOME="" /usr/bin/lantu 2>"$work/stderr" &
lantu_pid=$!
check "the installed launcher shows its window" \
  timeout 20 xdotool search --sync --onlyvisible --classname LtForm >/dev/null
check "it created the per-user catalogue" test -s "$home/.config/lantu/ToolsConfig.dat"
check "nothing was written beside the program" test ! -e /usr/bin/ToolsConfig.dat
check "a second start hands over and ends with success" \
  env HOME="$home" XDG_CONFIG_HOME="" timeout 10 /usr/bin/lantu
check "the first one is still running" kill -0 "$lantu_pid"
kill "$lantu_pid"
wait "$lantu_pid" 2>/dev/null || true
lantu_pid=""

# A home folder that cannot hold the catalogue: the error names the folder.
touch "$work/not-a-folder"
status=0
HOME="$work/not-a-folder/home" XDG_CONFIG_HOME="" timeout 10 /usr/bin/lantu 2>"$work/stderr" || status=$?
check "an unusable home folder is an error" test "$status" -ne 0
check "which names the folder" grep -q "$work/not-a-folder/home/.config/lantu" "$work/stderr"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq lantu >/dev/null
left=""
while read -r f; do [ -e "/${f#./}" ] && left="$left ${f#.}"; done <"$work/files"
check "removing leaves nothing behind:$left" test -z "$left"
check "and the package is gone" bash -c "! dpkg-query -W -f='\${Status}' lantu 2>/dev/null | grep -q 'install ok'"

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
