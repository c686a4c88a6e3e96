#!/usr/bin/env bash
# The demo as a person drives it, on a real X server (Xvfb) with real pointer events (xdotool):
# once under a window manager (openbox) on a 1366 x 768 screen and once without one on a
# 1920 x 1080 screen. Press "Live", rest the pointer on each toolbar button (its picture must
# change), click each (the dialog it opens must lie inside the screen; Escape closes it), mute
# and unmute the alarm sound, double-click a pane and press OK of its setup where it is drawn.
# Screenshots go to OUT.
#
#   pointer_demo.sh BIN_DIR SOURCE_DIR OUT
set -uo pipefail
bin=$1
src=$2
out=$3
mkdir -p "$out"
work=$(mktemp -d)
failures=0
pids=()
cleanup() {
    for p in "${pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($run): $*"
    failures=$((failures + 1))
}
for tool in Xvfb openbox xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps)"; exit 1; }
done

# Three free ports in a row on loopback, for the simulated loggers.
first_port=$(python3 - <<'EOF'
import socket
for base in range(20000, 60000, 7):
    socks = []
    try:
        for p in range(base, base + 3):
            s = socket.socket()
            s.bind(("127.0.0.1", p))
            socks.append(s)
    except OSError:
        continue
    finally:
        for s in socks:
            s.close()
    if len(socks) == 3:
        print(base)
        break
EOF
)

shot() { import -display "$DISPLAY" -window root "$out/$run-$1.png"; }
# A checksum of the screen's pixels in a rectangle: W H X Y.
pixels() { import -display "$DISPLAY" -window root -crop "$1x$2+$3+$4" +repage rgb:- | md5sum | cut -c1-32; }
# True once the rectangle's pixels differ from OLD, within 3 s (a loaded machine paints late).
changes() { # OLD W H X Y
    for _ in $(seq 15); do
        [ "$(pixels "$2" "$3" "$4" "$5")" != "$1" ] && return 0
        sleep 0.2
    done
    return 1
}
# The shown top-level windows larger than 50 x 50 (Qt keeps small helper windows).
shown() {
    local w ww wh
    for w in $(xdotool search --onlyvisible --class . 2>/dev/null); do
        read -r ww wh < <(xwininfo -id "$w" 2>/dev/null | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')
        [ "${ww:-0}" -gt 50 ] && [ "${wh:-0}" -gt 50 ] && echo "$w"
    done | sort
}
# A window shown since `shown` gave BEFORE, within 5 s.
wait_dialog() {
    local before=$1 w
    for _ in $(seq 50); do
        w=$(comm -13 <(echo "$before") <(shown) | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
# Escape to the window, as a person presses it there.
escape() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key Escape
}
# Absolute X Y W H of a window's inside.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x, y, w, h}'
}
inside_screen() { # window name
    read -r x y w h < <(geometry "$1")
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$width" ] || [ $((y + h)) -gt "$height" ]; then
        fail "$2 at $x,$y ${w}x$h runs off the ${width}x$height screen"
    fi
}
gone() { # window
    for _ in $(seq 50); do
        shown | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

drive() { # run width height wm
    run=$1
    width=$2
    height=$3
    local wm=$4
    exec 5>"$work/display"
    Xvfb -displayfd 5 -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb-$run.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
    exec 5>&-
    if [ "$wm" = openbox ]; then
        openbox >"$work/openbox-$run.log" 2>&1 &
        pids+=($!)
        for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
    fi
    local demo="$work/demo-$run"
    bash "$src/scripts/demo-setup" "$demo" "$first_port" >/dev/null
    cp "$bin/Corvane" "$bin/ALARM.WAV" "$demo/corvane/"
    "$bin/loggersim-net" "$demo/loggers.ini" >"$work/sim-$run.log" 2>&1 &
    local sim=$!
    pids+=($sim)
    # A virtual screen has no sound card: the alarm plays on ALSA's null device, as it would on a
    # machine with one (without any, the live view would say once that it cannot play it).
    mkdir -p "$work/home"
    echo 'pcm.!default { type null }' >"$work/home/.asoundrc"
    (cd "$demo/corvane" && HOME="$work/home" exec ./Corvane) >"$work/corvane-$run.log" 2>&1 &
    local corvane=$!
    pids+=($corvane)
    local main=""
    for _ in $(seq 100); do
        for w in $(xdotool search --onlyvisible --name '^Corvane$' 2>/dev/null); do
            read -r _ _ ww _ < <(geometry "$w")
            [ "$ww" = "$width" ] && main=$w
        done
        [ -n "$main" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || { fail "the main window did not show"; return; }
    sleep 1
    shot 1-function

    # "Live" lights as the chosen page.
    local before
    before=$(pixels 96 20 113 10)
    xdotool mousemove 161 20 click 1
    changes "$before" 96 20 113 10 || fail "Live did not take the click"
    sleep 1
    shot 2-live

    # The toolbar of the active split screen from the right edge: Live Check, speaker, reset,
    # snapshot, overview, split style, display mode. Bar at the top of the page (y 42 to 70).
    local names=(live-check speaker reset snapshot overview split-style display-mode)
    local k x away
    # A button's picture can change on its own (the speaker's while an alarm sounds): a second
    # look before calling it a fault.
    for k in 0 1 2 3 4 5 6; do
        x=$((width - 40 * k - 20))
        for _ in 1 2; do
            xdotool mousemove $((width / 2)) 300
            sleep 0.8
            away=$(pixels 36 24 $((x - 18)) 44)
            xdotool mousemove "$x" 56
            changes "$away" 36 24 $((x - 18)) 44 && break
            away=""
        done
        [ -n "$away" ] || fail "${names[k]} shows no hover picture"
    done
    shot 3-hover-display-mode

    # Each button that opens a window: it opens inside the screen, Escape closes it.
    for k in 2 3 4 5 6; do
        x=$((width - 40 * k - 20))
        local dialog windows
        windows=$(shown)
        xdotool mousemove "$x" 56 click 1
        if dialog=$(wait_dialog "$windows"); then
            sleep 0.5
            inside_screen "$dialog" "${names[k]}"
            shot "4-${names[k]}"
            escape "$dialog"
            gone "$dialog" || fail "${names[k]}'s window did not close"
        else
            fail "${names[k]} opened no window"
        fi
        sleep 0.3
    done

    # The speaker mutes the alarm sound and gives it back: each click changes its picture.
    x=$((width - 40 * 1 - 20))
    local k2 picture
    # A loaded machine may still be closing the last dialog (its modal run blocks the page):
    # a second click before calling it a fault.
    sleep 1
    for k2 in muted unmuted; do
        local took=""
        for _ in 1 2; do
            xdotool mousemove $((width / 2)) 300
            sleep 0.8
            picture=$(pixels 36 24 $((x - 18)) 44)
            xdotool mousemove "$x" 56 click 1 mousemove $((width / 2)) 300
            changes "$picture" 36 24 $((x - 18)) 44 && { took=1; break; }
        done
        [ -n "$took" ] || fail "the speaker's click left it as it was ($k2)"
        shot "5-$k2"
    done

    # A double click on the first pane opens its setup; OK, where it is drawn, closes it.
    local setup
    windows=$(shown)
    xdotool mousemove 200 180 click --repeat 2 --delay 80 1
    if setup=$(wait_dialog "$windows"); then
        sleep 0.5
        inside_screen "$setup" "Chart 1 Setup"
        shot 6-pane-setup
        read -r sx sy _ _ < <(geometry "$setup")
        # OK lies at (540, 508), 72 x 30, in the setup's template.
        xdotool mousemove $((sx + 576)) $((sy + 523)) click 1
        gone "$setup" || fail "OK of the pane setup did not close it"
    else
        fail "the pane's double click opened no setup"
    fi
    shot 7-after-setup
    kill "$corvane" "$sim" 2>/dev/null
}

# Under the window manager the other programs' windows lie inside the screen with their frame
# (title bar and borders), which the window manager adds only once they show.
frames() { # width height
    local width=$1 height=$2 program w x y ww wh l r t b
    for program in Tollmere KelmarTool FenwitTool; do
        mkdir -p "$work/$program"
        cp "$bin/$program" "$work/$program/"
        (cd "$work/$program" && exec "./$program") >"$work/$program.log" 2>&1 &
        local pid=$!
        pids+=($pid)
        w=""
        for _ in $(seq 100); do
            w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
            [ -n "$w" ] && xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && break
            sleep 0.1
        done
        if [ -z "$w" ]; then
            fail "$program showed no window"
        else
            sleep 1.5
            read -r x y ww wh < <(geometry "$w")
            IFS=', ' read -r l r t b < <(xprop -id "$w" _NET_FRAME_EXTENTS | sed 's/.*= //')
            if [ $((x - l)) -lt 0 ] || [ $((y - t)) -lt 0 ] || [ $((x + ww + r)) -gt "$width" ] ||
                [ $((y + wh + b)) -gt "$height" ]; then
                fail "$program's frame runs off the screen (inside at $x,$y ${ww}x$wh, frame $l $r $t $b)"
            fi
            import -display "$DISPLAY" -window root "$out/$run-8-$program.png"
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
}

drive wm-1366x768 1366 768 openbox
frames 1366 768
drive nowm-1920x1080 1920 1080 none
if [ "$failures" -ne 0 ]; then
    echo "$failures failed; screenshots in $out"
    exit 1
fi
echo "pointer run passed; screenshots in $out"
