#!/usr/bin/env bash
# install_tree.sh CMAKE BUILD_DIR: installs the build into a scratch prefix
# and checks every file lands where the program and the desktop look.
set -uo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zodez-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
if ! "$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log"; rm -f "$prefix.log"
  echo "FAIL: cmake --install (build every target first)"
  exit 1
fi
rm -f "$prefix.log"
status=0
fail() { echo "FAIL: $*"; status=1; }

for program in zodezctl zodez-hid zodez-skin; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
done
if [ -x "$build/bin/zodez" ]; then
  [ -x "$prefix/bin/zodez" ] || fail "bin/zodez is missing"
fi

# The application folder an installed program computes: <bin>/../share/zodez.
app="$prefix/share/zodez"
[ -f "$app/skin/skin.xml" ] || fail "share/zodez/skin/skin.xml is missing"
[ -d "$app/skin/lang" ] || fail "share/zodez/skin/lang is missing"
[ ! -e "$prefix/bin/skin" ] || fail "bin/skin would make the program treat bin/ as a build tree"
for file in zodez.Json ZodezPad.Json HD.Json keyboard.Json keyboard8250.Json Language.config; do
  [ -f "$app/DefaultData/$file" ] || fail "share/zodez/DefaultData/$file is missing"
done
[ -d "$app/Font" ] || fail "share/zodez/Font is missing"
for link in "$build"/bin/Font/*; do
  [ -e "$link" ] || continue
  name=$(basename "$link")
  installed="$app/Font/$name"
  [ -L "$installed" ] || { fail "share/zodez/Font/$name is not a link"; continue; }
  [ "$(readlink "$installed")" = "$(readlink "$link")" ] || fail "share/zodez/Font/$name points elsewhere"
  [ -f "$installed" ] || fail "share/zodez/Font/$name points at nothing"
done

[ -f "$prefix/share/applications/zodez.desktop" ] || fail "share/applications/zodez.desktop is missing"
[ -f "$prefix/share/icons/hicolor/scalable/apps/zodez.svg" ] || fail "the hicolor icon is missing"
[ -f "$prefix/share/metainfo/io.github.zodez.Zodez.metainfo.xml" ] || fail "the metainfo file is missing"
[ -f "$prefix/lib/udev/rules.d/70-zodez.rules" ] || fail "lib/udev/rules.d/70-zodez.rules is missing"
grep -q '^Icon=zodez$' "$prefix/share/applications/zodez.desktop" || fail "the desktop entry names another icon"

[ $status -eq 0 ] && echo "installed tree is complete"
exit $status
