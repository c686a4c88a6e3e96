#!/usr/bin/env bash
# How long a new user waits: `bash scripts/demo` in a fresh clone of this repository's HEAD,
# without a compiler cache, from its start until Corvane's main window shows (on the virtual
# screen the demo starts itself), with the time of each of its steps. With --test, also
# `bash scripts/test` in another fresh clone, to its end. Prints the figures; nothing passes or
# fails here. Packages are taken as installed (scripts/install-deps has run once).
#
#   bash bench/demo_time.sh [--test]      JOBS=8 unless set
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
export JOBS=${JOBS:-8}
work=$(mktemp -d /tmp/demo-time-XXXXXX)
# No cache of earlier builds: every object is compiled.
export CCACHE_DISABLE=1 CCACHE_DIR=$work/ccache
unset DISPLAY WAYLAND_DISPLAY
group=""
cleanup() {
    [ -n "$group" ] && kill -- -"$group" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

clone() { git clone --quiet --no-local "$src" "$1" && git -C "$1" checkout --quiet "$(git -C "$src" rev-parse HEAD)"; }
stamp() { awk "BEGIN{printf \"%.1f\", $(date +%s.%N) - $start}"; }

echo "demo_time: fresh clone of $(git -C "$src" rev-parse --short HEAD), $JOBS jobs, no compiler cache," \
     "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
clone "$work/demo" || exit 1
start=$(date +%s.%N)
setsid bash "$work/demo/scripts/demo" >"$work/demo.log" 2>&1 &
group=$!
building="" built="" display=""
while kill -0 "$group" 2>/dev/null; do
    [ -z "$building" ] && grep -q "^building Corvane" "$work/demo.log" && building=$(stamp)
    [ -z "$built" ] && grep -q "^logger simulator:" "$work/demo.log" && built=$(stamp)
    if [ -z "$display" ]; then
        display=$(sed -n 's/.*running Corvane on the virtual screen \(:[0-9]*\).*/\1/p' "$work/demo.log")
    elif DISPLAY=$display xdotool search --onlyvisible --name '^Corvane$' >/dev/null 2>&1; then
        shown=$(stamp)
        break
    fi
    sleep 0.2
done
if [ -z "${shown:-}" ]; then
    echo "demo_time: the demo ended before Corvane showed:"
    tail -20 "$work/demo.log"
    exit 1
fi
steps=$(grep -c '^\[[0-9]*/[0-9]*\]' "$work/demo.log")
echo "scripts/demo: Corvane shown after $shown s (install-deps and configure $building s," \
     "build of $steps steps to $built s, start on $display)"
kill -- -"$group" 2>/dev/null
group=""

if [ "${1:-}" = "--test" ]; then
    clone "$work/test" || exit 1
    start=$(date +%s.%N)
    JOBS=$JOBS bash "$work/test/scripts/test" >"$work/test.log" 2>&1
    rc=$?
    took=$(stamp)
    echo "scripts/test: $took s, exit $rc; $(grep -E 'tests passed|tests failed' "$work/test.log" | tail -1)"
fi
