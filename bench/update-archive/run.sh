#!/usr/bin/env bash
# The update archive checks against the usual tools on the same files:
#   verification (SHA-256 plus audit) of a 2 GiB archive of incompressible data  vs  sha256sum
#   audit of a 200,000-entry archive                                              vs  unzip -Z1
#   audit of 64 chained links whose targets each wander 4,000 times "x/../"       vs  unzip -Z1
# Targets: verification within 1.2 times sha256sum, audit within 1.5 times unzip -Z1, peak memory under
# 64 MiB for each. Every figure is the best of three runs on a warm page cache.
# libarchive converts every entry's DOS time with mktime, and glibc re-reads /etc/localtime on each call while
# TZ is unset; the audit is therefore also measured with TZ=:/etc/localtime (same zone, read once).
#   bench/update-archive/run.sh [WORK_FOLDER]      (default: <build>/bench-update-archive; needs ~2.1 GB)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVEX_BUILD_DIR:-$root/build}
bench=$build/bench/update-archive/bench_update_archive
cmake --build "$build" --target bench_update_archive >/dev/null
if ! command -v unzip >/dev/null; then
  apt-get update -qq && apt-get install -y -qq --no-install-recommends unzip >/dev/null
fi
work=${1:-$build/bench-update-archive}
mkdir -p "$work"
cd "$work"

big=big.zip
many=many.zip
chain=chain.zip
[ -f "$big" ] || "$bench" make-big "$big" $((2 * 1024 * 1024 * 1024))
[ -f "$many" ] || "$bench" make-many "$many" 200000
[ -f "$chain" ] || "$bench" make-chain "$chain" 64 4000
if [ ! -f key.pem ]; then
  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 -out key.pem 2>/dev/null
  openssl rsa -in key.pem -RSAPublicKey_out -outform DER 2>/dev/null | openssl base64 -A > key.b64
fi
digest=$(sha256sum "$big" | cut -d' ' -f1)   # also warms the page cache
size=$(stat -c %s "$big")
key=$("$bench" platform-key)
published=$(date -u +%Y-%m-%dT%H:%M:%SZ)
printf '{"schemaVersion":1,"product":"orvex","channel":"stable","version":"1.0.0","build":1,"publishedAt":"%s","assets":{"%s":{"kind":"app-zip","size":%s,"sha256":"%s","url":"https://example.org/a.zip","minimumOS":"12.0"}}}' \
  "$published" "$key" "$size" "$digest" > manifest.json
openssl dgst -sha256 -sign key.pem -out manifest.json.sig manifest.json

now() { date +%s.%N; }
# best_external CMD...: the shortest wall time of three runs, in seconds.
best_external() {
  local best=
  for _ in 1 2 3; do
    local start end
    start=$(now); "$@" >/dev/null; end=$(now)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.3f", best }')
  done
  printf '%s' "$best"
}
# best_ours ARGS...: the shortest time and the largest peak of three runs: "<seconds> <KiB>".
best_ours() {
  local best= peak=0
  for _ in 1 2 3; do
    local result seconds kib
    read -r result seconds kib < <("$bench" "$@")
    [ "$result" = ok ] || { echo "bench_update_archive $1 failed" >&2; exit 1; }
    best=$(awk -v t="$seconds" -v best="$best" 'BEGIN { if (best == "" || t < best) best = t; printf "%.3f", best }')
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  printf '%s %s' "$best" "$peak"
}

cat "$big" > /dev/null
sha_time=$(best_external sha256sum "$big")
read -r verify_time verify_kib <<<"$(best_ours verify "$big" manifest.json manifest.json.sig key.b64 1.0.0 1)"
cat "$many" > /dev/null
list_time=$(best_external unzip -Z1 "$many")
read -r audit_time audit_kib <<<"$(best_ours audit "$many")"
read -r audit_tz_time audit_tz_kib <<<"$(TZ=:/etc/localtime best_ours audit "$many")"
chain_list_time=$(best_external unzip -Z1 "$chain")
read -r chain_time chain_kib <<<"$(best_ours audit "$chain")"

awk -v st="$sha_time" -v vt="$verify_time" -v vk="$verify_kib" -v lt="$list_time" -v at="$audit_time" -v ak="$audit_kib" \
    -v zt="$audit_tz_time" -v zk="$audit_tz_kib" -v ct="$chain_time" -v ck="$chain_kib" -v cl="$chain_list_time" 'BEGIN {
  printf "%-42s %9s %9s %7s %10s\n", "case", "ours (s)", "peer (s)", "ratio", "peak MiB"
  printf "%-42s %9.3f %9.3f %7.2f %10.1f   (target <= 1.20, < 64 MiB)\n", "verify 2 GiB archive vs sha256sum", vt, st, vt / st, vk / 1024
  printf "%-42s %9.3f %9.3f %7.2f %10.1f   (target <= 1.50, < 64 MiB)\n", "audit 200,000 entries vs unzip -Z1", at, lt, at / lt, ak / 1024
  printf "%-42s %9.3f %9.3f %7.2f %10.1f   (target <= 1.50, < 64 MiB)\n", "  the same with TZ=:/etc/localtime", zt, lt, zt / lt, zk / 1024
  printf "%-42s %9.3f %9.3f %7.2f %10.1f   (about the walk of the directory)\n", "audit 64 chained long links vs unzip -Z1", ct, cl, ct / cl, ck / 1024
}'
