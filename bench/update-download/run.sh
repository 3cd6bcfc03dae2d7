#!/usr/bin/env bash
# The update service's download of a 2 GiB release against curl -o from the same loopback HTTPS server (a
# separate process): the service checks the signed feed, downloads the archive with its running digest, audits,
# verifies and unpacks it until it is Ready to restart. Printed: download throughput as a ratio to curl's
# (target >= 0.8), the client's peak memory growth (target < 64 MiB) and the time to Ready. Best of two runs.
#   bench/update-download/run.sh [WORK_FOLDER]    (default: <build>/bench-update-download; needs ~9 GB)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVEX_BUILD_DIR:-$root/build}
bench=$build/bench/update-download/bench_update_download
cmake --build "$build" --target bench_update_download >/dev/null
command -v curl >/dev/null || { apt-get update -qq && apt-get install -y -qq --no-install-recommends curl >/dev/null; }
work=$(realpath -m "${1:-$build/bench-update-download}")
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen

archive=$work/Orvex-9.0.0.zip
if [ ! -f "$archive" ]; then
  rm -rf "$work/bundle" "$work/tls" "$work/key"
  "$bench" make "$work" $((2 * 1024 * 1024 * 1024 - 1024 * 1024))
  # A stored zip of the bundle, with folder entries and permission bits, as releases are packed.
  python3 - "$work" <<'PY'
import os, sys, zipfile
work = sys.argv[1]
base = os.path.join(work, 'bundle')
with zipfile.ZipFile(os.path.join(work, 'Orvex-9.0.0.zip.tmp'), 'w', zipfile.ZIP_STORED) as z:
    for folder, dirs, files in os.walk(os.path.join(base, 'Orvex.app')):
        dirs.sort()
        z.write(folder, os.path.relpath(folder, base) + '/')
        for name in sorted(files):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, base))
PY
  mv "$archive.tmp" "$archive"
  rm -rf "$work/bundle"
fi

"$bench" serve "$work" > "$work/port" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
"$bench" publish "$work" "$port"
cat "$archive" > /dev/null

now() { date +%s.%N; }
curl_best=
ours_best= ready_best= peak=0
for _ in 1 2; do
  rm -f "$work/curl.zip"
  start=$(now)
  curl -sS --fail --cacert "$work/tls/ca.crt" -o "$work/curl.zip" "https://127.0.0.1:$port/Orvex-9.0.0.zip"
  end=$(now)
  cmp -s "$work/curl.zip" "$archive" || { echo "curl fetched other bytes" >&2; exit 1; }
  curl_best=$(awk -v a="$start" -v b="$end" -v best="$curl_best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.3f", best }')
  rm -f "$work/curl.zip"
  read -r result download ready kib < <("$bench" client "$work" "$port")
  [ "$result" = ok ] || { echo "the service ended in: $result" >&2; exit 1; }
  ours_best=$(awk -v t="$download" -v best="$ours_best" 'BEGIN { if (best == "" || t < best) best = t; printf "%.3f", best }')
  ready_best=$(awk -v t="$ready" -v best="$ready_best" 'BEGIN { if (best == "" || t < best) best = t; printf "%.3f", best }')
  [ "$kib" -gt "$peak" ] && peak=$kib
done
rm -rf "$work/client"

size=$(stat -c %s "$archive")
awk -v size="$size" -v ours="$ours_best" -v curl="$curl_best" -v ready="$ready_best" -v kib="$peak" 'BEGIN {
  printf "%-40s %10s %10s %8s\n", "2 GiB release over loopback HTTPS", "ours", "curl -o", "ratio"
  printf "%-40s %10.1f %10.1f %8.2f   (target >= 0.80)\n", "download throughput (MiB/s)", size / ours / 1048576, size / curl / 1048576, curl / ours
  printf "%-40s %10.1f %10s %8s   (target < 64 MiB)\n", "peak memory growth (MiB)", kib / 1024, "", ""
  printf "%-40s %10.1f %10s %8s\n", "time to Ready, check included (s)", ready, "", ""
}'
