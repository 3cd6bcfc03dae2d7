#!/usr/bin/env bash
# Runs scripts/ctest-session.sh the way a desktop login does, with XDG_RUNTIME_DIR set to the login's runtime
# folder (here a stand-in holding a stand-in for the login keyring's control socket), on a one-test CTest folder.
# The session must keep to its scratch folder: the login's runtime folder is left exactly as it was, the tests
# see a runtime folder (mode 700) and a temporary folder of the session's own inside the scratch folder, and
# what a test leaves in its temporary folder goes with the scratch folder.
#
#   ctest-session-folders.sh <source folder>
set -euo pipefail
source_dir=$(cd "$1" && pwd)

# Short names: the session makes its folders in the temporary folder given only while that path leaves room
# for the sockets made a few folders down.
base=${TMPDIR:-/tmp}
[ "${#base}" -le 40 ] || base=/tmp
work=$(mktemp -d "$base/osf.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

# The login's runtime folder, and the temporary folder the session is started with.
login_runtime=$work/run
outer_tmp=$work/tmp
mkdir -m 700 "$login_runtime" "$login_runtime/keyring"
mkdir "$outer_tmp"
printf 'the login keyring\n' > "$login_runtime/keyring/control"
listing() { (cd "$1" && find . -printf '%p %y %m %s\n' | LC_ALL=C sort); }
runtime_before=$(listing "$login_runtime")

# One test that reports the folders it was given and leaves something behind in its temporary folder, as a
# test program that is killed does.
project=$work/project
report=$work/report
mkdir "$project"
cat > "$work/probe.sh" <<'EOF'
set -eu
{
  printf 'runtime=%s\n' "$XDG_RUNTIME_DIR"
  printf 'runtime_mode=%s\n' "$(stat -c %a "$XDG_RUNTIME_DIR")"
  printf 'tmp=%s\n' "${TMPDIR:-}"
  printf 'tmp_mode=%s\n' "$(stat -c %a "${TMPDIR:-/tmp}")"
  printf 'home=%s\n' "$HOME"
} > "$ORVEX_SESSION_REPORT"
mkdir "${TMPDIR:-/tmp}/left-behind-by-a-killed-test"
EOF
printf 'add_test(probe "bash" "%s")\n' "$work/probe.sh" > "$project/CTestTestfile.cmake"

XDG_RUNTIME_DIR=$login_runtime TMPDIR=$outer_tmp ORVEX_SESSION_REPORT=$report \
  bash "$source_dir/scripts/ctest-session.sh" "$project" > "$work/session.log" 2>&1 \
  || { cat "$work/session.log" >&2; fail "the session did not pass its one test"; }
# The session's keyring started, in its own runtime folder.
if grep -q 'ctest-session: gnome-keyring' "$work/session.log"; then
  cat "$work/session.log" >&2
  fail "the session's keyring did not start"
fi
[ -s "$report" ] || { cat "$work/session.log" >&2; fail "the probe test did not run"; }
cat "$report"
value() { sed -n "s/^$1=//p" "$report"; }
runtime=$(value runtime)
tmp=$(value tmp)
home=$(value home)

# The login's runtime folder: not one entry more or less, the control entry unchanged.
runtime_after=$(listing "$login_runtime")
if [ "$runtime_after" != "$runtime_before" ]; then
  diff <(printf '%s\n' "$runtime_before") <(printf '%s\n' "$runtime_after") >&2 || true
  fail "the session changed the login's runtime folder"
fi
[ "$(cat "$login_runtime/keyring/control")" = "the login keyring" ] || fail "the login keyring's control entry changed"

# The session's own folders, inside its scratch folder (made in the temporary folder it was started with).
case $runtime in
  "$outer_tmp"/*) ;;
  *) fail "the tests' runtime folder $runtime is not the session's own" ;;
esac
[ "$(value runtime_mode)" = 700 ] || fail "the session's runtime folder has mode $(value runtime_mode), not 700"
case $tmp in
  "$outer_tmp"/*/*) ;;
  *) fail "the tests' temporary folder '$tmp' is not inside the session's scratch folder" ;;
esac
# Shared and sticky as /tmp is, for the programs tests start as another user.
[ "$(value tmp_mode)" = 1777 ] || fail "the session's temporary folder has mode $(value tmp_mode), not 1777"
scratch=${home%/home}
case $tmp in
  "$scratch"/*) ;;
  *) fail "the tests' temporary folder $tmp is not inside the scratch folder $scratch" ;;
esac

# Nothing stays behind: the scratch folder, and with it what the test left in its temporary folder, is gone.
if [ -n "$(ls -A "$outer_tmp")" ]; then
  ls -laR "$outer_tmp" >&2
  fail "the session left files in the temporary folder it was started with"
fi
echo "the session kept to its own folders"
