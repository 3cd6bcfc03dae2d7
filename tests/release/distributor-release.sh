#!/usr/bin/env bash
# Ships an update the way README.md's "Shipping an update" tells a distributor to, on 127.0.0.1: a signing key
# kept outside the source tree, a release build of the current version installed into a throw-away home, the
# version and build number raised in CMakeLists.txt, the new build installed into dist/, zipped, described in a
# signed manifest and served over HTTPS with a test certificate; then the installed copy checks, downloads and
# installs the update when it is quit, and its next start completes the install. Each step below carries the
# README's step number.
#
#   distributor-release.sh <source folder> <build folder>
#
# The work happens in <build folder>/release-e2e: a copy of the source tree (so CMakeLists.txt can be edited as
# the README says) with its own build folder, both kept between runs so later runs rebuild only what changed,
# and the keys folder beside it (outside the tree, as the README keeps the secrets).
# Exits 77 (skipped) where no private mount namespace can be made to trust the test certificate.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
binary_dir=$(cd "$2" && pwd)
work=$binary_dir/release-e2e
tree=$work/src
home=$work/home
KEYS=$work/keys

say() { printf '[release-e2e %4ds] %s\n' "$SECONDS" "$*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

if ! unshare -r -m --propagation private true 2>/dev/null; then
  say "SKIPPED: no private user and mount namespace here (unshare -r -m), so the test certificate cannot be trusted"
  exit 77
fi

# The source tree as it is now, build folders and git data left out; times are kept so the kept build folder
# rebuilds only what changed.
mkdir -p "$tree"
excludes=(--anchored --exclude=./.git --exclude='./build*')
case "$binary_dir/" in
  "$source_dir"/*) excludes+=("--exclude=./${binary_dir#"$source_dir"/}") ;;
esac
tar -C "$source_dir" "${excludes[@]}" -cf - . | tar -C "$tree" -xf -
cd "$tree"
rm -rf dist site test-certs version.json version.json.sig Orvex-*.zip "$home"

old_version=$(sed -n 's/^project(Orvex VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
old_build=$(sed -n 's/^set(ORVEX_BUILD_NUMBER \([0-9]*\)).*/\1/p' CMakeLists.txt)
[ -n "$old_version" ] && [ -n "$old_build" ] || fail "CMakeLists.txt names no version or build number"
new_version=${old_version%.*}.$((${old_version##*.} + 1))
new_build=$((old_build + 1))
zip=Orvex-$new_version.zip
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base=https://127.0.0.1:$port
say "shipping $new_version ($new_build) to an installed $old_version ($old_build) on $base"

# 1. The signing key in a folder of its own outside the tree, made once (a new key would rebuild the programs on
# every run).
if [ ! -s "$KEYS/update-signing.b64" ]; then
  mkdir -p -m 700 "$KEYS"
  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 -out "$KEYS/update-signing.pem" 2>/dev/null
  openssl rsa -in "$KEYS/update-signing.pem" -RSAPublicKey_out -outform DER 2>/dev/null \
    | base64 -w0 > "$KEYS/update-signing.b64"
fi

# 2. Configure and build the current version with the feed on this machine, chosen here as the README says (as
# many jobs as CTest gives it).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-3}
# The copy compiles from the cache the main build filled (paths relative to each tree).
export CCACHE_BASEDIR=$tree CCACHE_NOHASHDIR=1
eval "$(scripts/provision.sh)"
cmake -S . -B build-release -G Ninja -DORVEX_BUILD_TESTS=OFF \
  -DORVEX_ORT_PREFIX="$ORVEX_ORT_PREFIX" -DORVEX_MODELS_DIR="$ORVEX_MODELS_DIR" \
  -DORVEX_UPDATE_FEED_URL="$base/version.json" \
  -DORVEX_UPDATE_PUBLIC_KEY="$(cat "$KEYS/update-signing.b64")" >/dev/null
cmake --build build-release >/dev/null
say "built $old_version"

# 3. Install it into the Applications folder of a throw-away home: the user's copy. Its data folder is not the
# default one, as the README's record of the install (under $XDG_DATA_HOME) allows.
data_home=$home/data
user_environment() {
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$data_home
}
mkdir -p "$home"
(user_environment && cmake --install build-release --prefix ~/Applications >/dev/null)
installed=$home/Applications/Orvex.app

# 4. The next release: version and build number raised in CMakeLists.txt (the build configures itself again).
sed -i -e "s/^project(Orvex VERSION $old_version /project(Orvex VERSION $new_version /" \
  -e "s/^set(ORVEX_BUILD_NUMBER $old_build)/set(ORVEX_BUILD_NUMBER $new_build)/" CMakeLists.txt
cmake --build build-release >/dev/null
say "built $new_version"

# 5. Pack the release archive.
cmake --install build-release --prefix dist >/dev/null
(cd dist && cmake -E tar cf ../"$zip" --format=zip Orvex.app)
say "packed $zip"

# 6. The manifest, with the release history of the new version, on the address it is served from here.
SITE=$base
cat > version.json <<EOF
{"schemaVersion": 1, "product": "orvex", "channel": "stable",
 "version": "$new_version", "build": $new_build, "url": "$SITE/",
 "publishedAt": "$(date -u +%Y-%m-%dT%H:%M:%SZ)",
 "notes": {"en-US": "What changed in $new_version."},
 "changelog": [{"version": "$new_version", "date": "$(date -u +%Y-%m-%d)",
   "sections": {"en-US": [{"title": "What's new", "items": ["What changed in $new_version."]}]}}],
 "assets": {"macos-$(uname -m | sed 's/^aarch64$/arm64/')-direct": {"url": "$SITE/$zip", "kind": "app-zip",
   "size": $(stat -c %s $zip), "sha256": "$(sha256sum $zip | cut -d' ' -f1)", "minimumOS": "12.0"}}}
EOF

# 7. Sign it and check the three files with the update program of the build.
openssl dgst -sha256 -sign "$KEYS/update-signing.pem" -out version.json.sig version.json
build-release/Orvex.app/Contents/Helpers/OrvexUpdateHelper --verify-update \
  "$zip" version.json version.json.sig "$KEYS/update-signing.b64" "$new_version" "$new_build" \
  || fail "the update program does not verify the release"

# 8. Serve it over HTTPS with a test certificate, whose key stays beside the signing key.
openssl req -x509 -newkey rsa:3072 -nodes -days 7 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$KEYS/test-cert.key" -out test-cert.pem 2>/dev/null
mkdir -p site && cp version.json version.json.sig "$zip" site/
(cd site && exec python3 -c 'import http.server, ssl, sys
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), http.server.SimpleHTTPRequestHandler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[2], sys.argv[3])
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()' "$port" ../test-cert.pem "$KEYS/test-cert.key" 2>"$work/server.log") &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 300); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || fail "the HTTPS server did not start: $(cat "$work/server.log")"
  sleep 0.1
done

# 9. Trust the certificate in a private namespace and run the installed copy as its user would: it checks the
# feed, downloads and verifies the update, and the user quits once it is ready, which installs it.
mkdir -p test-certs && cp test-cert.pem test-certs/ && openssl rehash test-certs
result=$data_home/OrvexUpdater/result.json
state() { sed -n 's/.*"state":"\([A-Za-z]*\)".*/\1/p' "$result" 2>/dev/null || true; }
wait_for_state() { # state, seconds
  for _ in $(seq $(($2 * 10))); do
    [ "$(state)" = "$1" ] && return 0
    case "$(state)" in cancelled|rolledBack|recoveryRequired) break ;; esac
    sleep 0.1
  done
  fail "the update program's result is \"$(state)\", not \"$1\": $(cat "$result" 2>/dev/null)"
}
(user_environment
 export ORVEX_TEST_QUIT_WHEN_UPDATE_READY=1 ORVEX_TEST_QUIT_AFTER_MS=300000
 timeout 400 unshare -r -m --propagation private sh -c \
   'mount --bind test-certs /etc/ssl/certs && exec ~/Applications/Orvex.app/Contents/MacOS/Orvex') \
  || say "the installed $old_version ended with $?"
wait_for_state awaitingLaunch 120
say "installed by the update program on quitting"

# The next start runs the new version, which confirms itself and completes the install.
(user_environment && ORVEX_TEST_QUIT_AFTER_MS=4000 timeout 120 ~/Applications/Orvex.app/Contents/MacOS/Orvex) \
  || fail "the installed $new_version did not start and quit"
wait_for_state completed 60

# The new version is installed, whole: its Info.plist, its update program and its distribution file.
plist_value() { sed -n "/<key>$1<\/key>/{n;s/.*<string>\(.*\)<\/string>.*/\1/p}" "$installed/Contents/Info.plist"; }
[ "$(plist_value CFBundleShortVersionString)" = "$new_version" ] || fail "Info.plist names $(plist_value CFBundleShortVersionString)"
[ "$(plist_value CFBundleVersion)" = "$new_build" ] || fail "Info.plist names build $(plist_value CFBundleVersion)"
helper_version=$("$installed/Contents/Helpers/OrvexUpdateHelper" --version)
[ "$helper_version" = "$new_version ($new_build)" ] || fail "the update program answers --version with $helper_version"
grep -q '"distribution":"direct"' "$installed/Contents/Resources/distribution.json" || fail "no distribution.json"
leftovers=$(find "$home/Applications" -mindepth 1 -maxdepth 1 -name '.orvex-*' ! -name .orvex-update.lock \
  ! -name .orvex-run-Orvex.app.lock)
[ -z "$leftovers" ] || fail "left beside the installed copy: $leftovers"
say "installed $new_version ($new_build) over $old_version ($old_build)"
