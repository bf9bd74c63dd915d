#!/usr/bin/env bash
# Times the command line over a library of 240 real files (the shared samples copied round
# robin, extensions kept) against the peer metadata tools, each in one process over the same
# files, and the thumbnail run with one and two workers. Prints the figures and the ratios
# (medians of several runs).
#   scripts/compare_cli.sh [BUILD_DIR] [SAMPLES_DIR]
# Installs hyperfine, exiv2 and exiftool from Debian when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_packages.sh hyperfine exiv2 libimage-exiftool-perl
build=${1:-build}
samples=${2:-../shared/samples}
morvane="$build/morvane"
[ -x "$morvane" ] || { echo "no $morvane: build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
library="$work/library"
mkdir -p "$library"
mapfile -t originals < <(find "$samples" -maxdepth 1 -type f ! -name '*.md' | sort)
[ ${#originals[@]} -gt 0 ] || { echo "no samples in $samples" >&2; exit 2; }
for i in $(seq 0 239); do
  source_file=${originals[$((i % ${#originals[@]}))]}
  name=$(basename "$source_file")
  mkdir -p "$library/d$((i % 8))"
  cp "$source_file" "$library/d$((i % 8))/$i-$name"
done
mapfile -t files < <(find "$library" -type f | sort)
# A folder changed within the last two seconds has its listing read again for every sidecar
# lookup (a change within one tick of the file system's clock would not show); a photo library
# has long settled.
sleep 3

# "WALL CPU": the median wall-clock seconds of RUNS runs (default 11, after two unmeasured
# ones) of the command given, timed by hyperfine from the program's start to its exit, and the
# mean processor seconds (user + system) of those runs. PREPARE, when set, runs before each.
measure() {
  hyperfine -N -i --runs "${RUNS:-11}" --warmup 2 ${PREPARE:+--prepare "$PREPARE"} \
    --export-json "$work/timing.json" -- "$*" >/dev/null 2>&1
  python3 - "$work/timing.json" <<'PY'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
print(f"{result['median']:.4f} {result['user'] + result['system']:.4f}")
PY
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

echo "library: ${#files[@]} files from ${#originals[@]} samples; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "                                  wall s    cpu s"
report() {  # NAME "WALL CPU" [REFERENCE "WALL CPU" TARGET]
  read -r wall cpu <<<"$2"
  printf '%-32s %8s %8s' "$1" "$wall" "$cpu"
  if [ $# -ge 4 ]; then
    read -r ref_wall ref_cpu <<<"$3"
    printf '   %s: %sx by wall, %sx by cpu (target %s)' "$4" "$(ratio "$wall" "$ref_wall")" "$(ratio "$cpu" "$ref_cpu")" "$5"
  fi
  printf '\n'
}

info_one=$(measure "$morvane" info -j 1 "${files[@]}")
info_all=$(measure "$morvane" info "${files[@]}")
report "morvane info -j 1" "$info_one"
report "morvane info (default -j)" "$info_all"
report "exiv2, the eight fields" "$(measure exiv2 -q -Pv -g Exif.Image.Make -g Exif.Image.Model \
  -g Exif.Photo.DateTimeOriginal -g Exif.Photo.FocalLength -g Exif.Photo.FNumber -g Exif.Photo.ExposureTime \
  -g Exif.Photo.ISOSpeedRatings -g Exif.Photo.Flash "${files[@]}")" "$info_one" "slower than morvane -j 1" 10x
report "exiftool -fast, the eight fields" "$(RUNS=3 measure exiftool -fast -q -Make -Model -DateTimeOriginal \
  -FocalLength -FNumber -ExposureTime -ISO -Flash "${files[@]}")" "$info_one" "slower than morvane -j 1" 100x

# Thumbnails into a fresh cache each run, so every run makes every thumbnail: once with the
# cache beside the library (each stored row waits for the disk), once in memory when /dev/shm
# exists (the work itself). Two libraries: the samples (whose previews are stubs, so the run is
# mostly the walk and the cache) and photos (the benchmark's raw file, whose only preview is a
# 3008 x 2000 JPEG, under 24 names, so the run is mostly decoding, as in a real library).
photos="$work/photos"
mkdir -p "$photos"
if [ -x "$build/morvane_bench" ]; then
  "$build/morvane_bench" --write-fixture "$photos/0.cr2"
  for i in $(seq 1 23); do cp "$photos/0.cr2" "$photos/$i.cr2"; done
fi
for folder in "$library" "$photos"; do
  [ -n "$(ls -A "$folder")" ] || continue
  for cache in "$work/cache" /dev/shm/morvane-compare-$$; do
    [ -d "$(dirname "$cache")" ] || continue
    one=$(RUNS=5 PREPARE="rm -rf $cache" measure env XDG_CACHE_HOME="$cache" "$morvane" thumb -r -j 1 --size 256 "$folder")
    two=$(RUNS=5 PREPARE="rm -rf $cache" measure env XDG_CACHE_HOME="$cache" "$morvane" thumb -r -j 2 --size 256 "$folder")
    rm -rf "$cache"
    report "thumb -r -j 1, $(basename "$folder")" "$one"
    report "thumb -r -j 2, $(basename "$folder")" "$two"
    printf 'thumb -r speed-up of -j 2 over -j 1, %s, cache in %s: %sx by wall (target 1.7x on 2 idle cores)\n' \
      "$(basename "$folder")" "$(dirname "$cache")" "$(ratio "${one%% *}" "${two%% *}")"
  done
done
