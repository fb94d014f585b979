#!/usr/bin/env bash
# scripts/run-fuzz.sh BINDIR SECONDS: runs every fuzz_* binary for SECONDS on
# its seed corpus (fuzz/corpus/NAME, copied so the tree stays clean).
set -euo pipefail
cd "$(dirname "$0")/.."
bindir=$1; seconds=$2
shopt -s nullglob
count=0
for bin in "$bindir"/fuzz_*; do
  name=$(basename "$bin")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  echo "--- $name"
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$work" 2>&1 | tail -n 3
  rm -rf "$work"
  count=$((count + 1))
done
echo "$count fuzz targets ran."
