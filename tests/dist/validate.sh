#!/usr/bin/env bash
# validate.sh DIST: the desktop entry and the AppStream metainfo pass their
# validators. Exit 77 (skipped) when a validator is not installed.
set -uo pipefail
dist=$1
missing=()
command -v desktop-file-validate >/dev/null || missing+=("desktop-file-validate (package desktop-file-utils)")
command -v appstreamcli >/dev/null || missing+=("appstreamcli (package appstream)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: not installed: ${missing[*]}; scripts/install-deps.sh installs them"
  exit 77
fi
status=0
desktop-file-validate "$dist/zodez.desktop" || { echo "FAIL: $dist/zodez.desktop"; status=1; }
for file in "$dist"/*.metainfo.xml; do
  # --strict: warnings fail as errors do; only pedantic hints pass.
  appstreamcli validate --no-net --strict "$file" || { echo "FAIL: $file"; status=1; }
done
exit $status
