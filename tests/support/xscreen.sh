# Helpers of the tests that run the programs on a real X server (Xvfb): sourced by bash.
# Every wait is for the thing itself (a window shown, placed, framed, pixels changed), tried
# every tenth of a second up to XS_TIMEOUT seconds, long enough for a machine loaded with
# other builds and tests; the time-out only bounds a failure.
#
# Whatever the caller's environment says, the programs run on the X server.
export QT_QPA_PLATFORM=xcb
XS_TIMEOUT=${XS_TIMEOUT:-90}
xs_pids=()

# Runs COMMAND... until it succeeds; false when it never did within XS_TIMEOUT seconds.
xs_until() {
    local deadline=$((SECONDS + XS_TIMEOUT))
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# Starts Xvfb on a free display (it picks one itself) of WIDTH x HEIGHT and exports DISPLAY.
# Without -noreset the server starts anew whenever its last client leaves (a probe, the last
# program of a run), and a client connecting meanwhile is turned away.
xs_start_xvfb() { # width height log
    local fdfile
    fdfile=$(mktemp)
    exec 5>"$fdfile"
    Xvfb -displayfd 5 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset >"$3" 2>&1 &
    xs_pids+=($!)
    exec 5>&-
    xs_until test -s "$fdfile" || { rm -f "$fdfile"; return 1; }
    export DISPLAY=:$(head -1 "$fdfile")
    rm -f "$fdfile"
    xs_until _xs_answers
}
_xs_answers() { xprop -root >/dev/null 2>&1; }

# Starts openbox and waits until it manages the screen; one that could not take the display
# has ended, and is started again.
xs_start_openbox() { # log
    xs_wm_log=$1
    local try
    _xs_wm_up() {
        ! kill -0 "$xs_wm_pid" 2>/dev/null || xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window
    }
    for try in 1 2 3; do
        openbox --sm-disable >>"$1" 2>&1 &
        xs_wm_pid=$!
        xs_pids+=($xs_wm_pid)
        xs_until _xs_wm_up || return 1
        kill -0 "$xs_wm_pid" 2>/dev/null && return 0
    done
    return 1
}

xs_stop() {
    for p in "${xs_pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    xs_pids=()
}

# The frame of a test script: a work folder ($work), removed at the end with everything the
# script started; fail() counts a fault (naming the run in $run, if any) and xs_end reports.
xs_begin() { # tools the script calls...
    work=$(mktemp -d)
    failures=0
    trap 'xs_stop; rm -rf "$work"' EXIT
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps)"; exit 1; }
    done
}
fail() {
    echo "FAIL${run:+ ($run)}: $*"
    failures=$((failures + 1))
}
xs_end() { # what passed, where its screenshots are
    if [ "$failures" -ne 0 ]; then
        echo "$failures failed; screenshots in $2"
        exit 1
    fi
    echo "$1 passed; screenshots in $2"
}

# Absolute X Y W H of a window's inside.
xs_geometry() {
    xwininfo -id "$1" 2>/dev/null |
        awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x, y, w, h}'
}

# The viewable top-level windows of process PID (larger than 50 x 50: Qt keeps small helpers).
xs_windows_of() { # pid
    local w ww wh
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        read -r _ _ ww wh < <(xs_geometry "$w")
        [ "${ww:-0}" -gt 50 ] && [ "${wh:-0}" -gt 50 ] && echo "$w"
    done
}

# Prints the first window of PID once it is shown; under a window manager, once the manager
# framed it too (_NET_FRAME_EXTENTS set).
xs_wait_window() { # pid [framed]
    local pid=$1 framed=${2:-} w
    _xs_window() {
        w=$(xs_windows_of "$pid" | head -1)
        [ -n "$w" ] || return 1
        [ -z "$framed" ] || xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =
    }
    xs_until _xs_window || return 1
    echo "$w"
}

# True when the window with its frame (left right top bottom, 0 0 0 0 without one) lies inside
# a screen of WIDTH x HEIGHT.
xs_inside() { # window width height
    local x y ww wh l=0 r=0 t=0 b=0
    read -r x y ww wh < <(xs_geometry "$1")
    [ -n "$wh" ] || return 1
    if xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; then
        IFS=', ' read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //')
    fi
    [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + ww + r)) -le "$2" ] && [ $((y + wh + b)) -le "$3" ]
}

# A checksum of the screen's pixels in a rectangle: W H X Y.
xs_pixels() { import -display "$DISPLAY" -window root -crop "$1x$2+$3+$4" +repage rgb:- 2>/dev/null | md5sum | cut -c1-32; }
# True once the rectangle's pixels differ from OLD: OLD W H X Y.
xs_changes() {
    local old=$1
    shift
    _xs_differs() { [ "$(xs_pixels "$@")" != "$old" ]; }
    xs_until _xs_differs "$@"
}
# True once the rectangle shows OLD again: OLD W H X Y.
xs_shows() {
    local old=$1
    shift
    _xs_same() { [ "$(xs_pixels "$@")" = "$old" ]; }
    xs_until _xs_same "$@"
}
# Once the rectangle is painted and at rest (two looks a fifth of a second apart agree, and it
# is not one plain colour), prints its checksum: W H X Y.
xs_settled() {
    local last="" now
    _xs_rest() {
        now=$(xs_pixels "$@")
        [ "$now" = "$last" ] && [ "$(import -display "$DISPLAY" -window root -crop "$1x$2+$3+$4" +repage -format '%k' info: 2>/dev/null)" -gt 1 ] && return 0
        last=$now
        sleep 0.1
        return 1
    }
    xs_until _xs_rest "$@" || return 1
    echo "$now"
}

# What a failed wait for a program's window prints: the program's state and last words, the
# window manager, and the windows on the screen.
xs_report() { # pid log
    echo "  process: $(ps -o stat=,etime=,cmd= -p "$1" 2>/dev/null || echo gone)"
    echo "  its output: $(tail -5 "$2" 2>/dev/null | tr '\n' '|')"
    echo "  window manager: $(kill -0 "${xs_wm_pid:-0}" 2>/dev/null && echo running || echo "not running")," \
        "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1); its output:" \
        "$(tail -5 "${xs_wm_log:-/dev/null}" 2>/dev/null | tr '\n' '|')"
    echo "  windows on $DISPLAY:"
    xwininfo -root -tree 2>&1 | grep -E '^ +0x' | head -20 | sed 's/^/  /'
}
