#!/usr/bin/env bash
# The demo as a person drives it, on a real X server (Xvfb) with real pointer events (xdotool):
# once under a window manager (openbox) on a 1366 x 768 screen and once without one on a
# 1920 x 1080 screen. Press "Live", rest the pointer on each toolbar button (its picture must
# change), click each (the dialog it opens must lie inside the screen; Escape closes it), mute
# and unmute the alarm sound, double-click a pane and press OK of its setup where it is drawn.
# Screenshots go to OUT. Every step waits for what it looks for (tests/support/xscreen.sh).
#
#   pointer_demo.sh BIN_DIR SOURCE_DIR OUT
set -uo pipefail
bin=$1
src=$2
out=$3
mkdir -p "$out"
source "$src/tests/support/xscreen.sh"
xs_begin Xvfb openbox xdotool xwininfo xprop import
run=""

# Three free ports in a row on loopback, for the simulated loggers.
first_port=$(python3 "$src/scripts/free-ports" 3)

shot() { import -display "$DISPLAY" -window root "$out/$run-$1.png"; }
# The shown top-level windows larger than 50 x 50 (Qt keeps small helper windows).
shown() {
    local w ww wh
    for w in $(xdotool search --onlyvisible --class . 2>/dev/null); do
        read -r _ _ ww wh < <(xs_geometry "$w")
        [ "${ww:-0}" -gt 50 ] && [ "${wh:-0}" -gt 50 ] && echo "$w"
    done | sort
}
# A window shown since `shown` gave BEFORE.
wait_dialog() {
    local before=$1 w
    _new_window() {
        w=$(comm -13 <(echo "$before") <(shown) | head -1)
        [ -n "$w" ]
    }
    xs_until _new_window || return 1
    echo "$w"
}
# Escape to the window, as a person presses it there.
# (--sync waits for the focus without end: bounded by the time-out.)
escape() {
    timeout "$XS_TIMEOUT" xdotool windowactivate --sync "$1" 2>/dev/null ||
        timeout "$XS_TIMEOUT" xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key Escape
}
# The window, once placed: inside the screen with its frame, and where it was a look before.
placed() { # window name
    local last="" now
    _at_rest() {
        now=$(xs_geometry "$1")
        [ "$now" = "$last" ] && xs_inside "$1" "$width" "$height" && return 0
        last=$now
        return 1
    }
    xs_until _at_rest "$1" && return 0
    read -r x y w h < <(xs_geometry "$1")
    fail "$2 at $x,$y ${w}x$h runs off the ${width}x$height screen"
    return 1
}
gone() { # window
    _gone() { ! shown | grep -qx "$1"; }
    xs_until _gone "$1"
}

drive() { # run width height wm
    run=$1
    width=$2
    height=$3
    local wm=$4
    xs_start_xvfb "$width" "$height" "$work/xvfb-$run.log" || { fail "Xvfb did not start"; return; }
    if [ "$wm" = openbox ]; then
        xs_start_openbox "$work/openbox-$run.log" || { fail "openbox did not start"; return; }
    fi
    local demo="$work/demo-$run"
    bash "$src/scripts/demo-setup" "$demo" "$first_port" >/dev/null
    # The boiler's pane lights its alarm but sounds none: a sounding alarm shows its own speaker
    # picture with and without the pointer on it, which would leave the hover and mute checks
    # to the alarm's timing.
    sed -i 's/^Time=2\r$/Time=0\r/' "$demo/corvane/Direct_Mode/ProfilePage_One/ChartFolder0/Chart0.ini"
    cp "$bin/Corvane" "$bin/ALARM.WAV" "$demo/corvane/"
    "$bin/loggersim-net" "$demo/loggers.ini" >"$work/sim-$run.log" 2>&1 &
    local sim=$!
    xs_pids+=($sim)
    # A virtual screen has no sound card: the alarm plays on ALSA's null device, as it would on a
    # machine with one (without any, the live view would say once that it cannot play it).
    mkdir -p "$work/home"
    echo 'pcm.!default { type null }' >"$work/home/.asoundrc"
    (cd "$demo/corvane" && HOME="$work/home" exec ./Corvane) >"$work/corvane-$run.log" 2>&1 &
    local corvane=$!
    xs_pids+=($corvane)
    local main=""
    _main_window() {
        local w ww
        for w in $(xdotool search --onlyvisible --name '^Corvane$' 2>/dev/null); do
            read -r _ _ ww _ < <(xs_geometry "$w")
            [ "$ww" = "$width" ] && main=$w && return 0
        done
        return 1
    }
    xs_until _main_window || { fail "the main window did not show"; return; }

    # "Live" lights as the chosen page, and the page's toolbar shows. The toolbar of the active
    # split screen from the right edge: Live Check, speaker, reset, snapshot, overview, split
    # style, display mode, in a bar at the top of the page (y 42 to 70).
    local names=(live-check speaker reset snapshot overview split-style display-mode)
    local k x before rest=() function=()
    before=$(xs_settled 96 20 113 10) || { fail "the main window was not painted"; return; }
    for k in 0 1 2 3 4 5 6; do function[k]=$(xs_pixels 36 24 $((width - 40 * k - 38)) 44); done
    shot 1-function
    xdotool mousemove 161 20 click 1
    xs_changes "$before" 96 20 113 10 || fail "Live did not take the click"
    xdotool mousemove $((width / 2)) 300
    for k in 0 1 2 3 4 5 6; do
        x=$((width - 40 * k - 20))
        xs_changes "${function[k]}" 36 24 $((x - 18)) 44 || fail "${names[k]} did not show"
        rest[k]=$(xs_settled 36 24 $((x - 18)) 44) || fail "${names[k]} was not painted"
    done
    shot 2-live

    # Each button shows its hover picture under the pointer and its own again when it leaves.
    for k in 0 1 2 3 4 5 6; do
        x=$((width - 40 * k - 20))
        xdotool mousemove "$x" 56
        xs_changes "${rest[k]}" 36 24 $((x - 18)) 44 || fail "${names[k]} shows no hover picture"
        [ "$k" = 6 ] && shot 3-hover-display-mode
        xdotool mousemove $((width / 2)) 300
        xs_shows "${rest[k]}" 36 24 $((x - 18)) 44 || fail "${names[k]} kept its hover picture"
    done

    # Each button that opens a window: it opens inside the screen, Escape closes it.
    local dialog windows
    for k in 2 3 4 5 6; do
        x=$((width - 40 * k - 20))
        windows=$(shown)
        xdotool mousemove "$x" 56 click 1
        if dialog=$(wait_dialog "$windows"); then
            placed "$dialog" "${names[k]}"
            shot "4-${names[k]}"
            escape "$dialog"
            gone "$dialog" || fail "${names[k]}'s window did not close"
        else
            fail "${names[k]} opened no window"
        fi
        xdotool mousemove $((width / 2)) 300
    done

    # The speaker mutes the alarm sound and gives it back: each click changes its picture, and
    # the second brings the first back.
    x=$((width - 40 * 1 - 20))
    local k2 picture
    for k2 in muted unmuted; do
        picture=$(xs_settled 36 24 $((x - 18)) 44)
        xdotool mousemove "$x" 56 click 1 mousemove $((width / 2)) 300
        xs_changes "$picture" 36 24 $((x - 18)) 44 || fail "the speaker's click left it as it was ($k2)"
        shot "5-$k2"
    done
    xs_shows "${rest[1]}" 36 24 $((x - 18)) 44 || fail "the speaker did not come back unmuted"

    # A double click on the first pane opens its setup; OK, where it is drawn, closes it.
    local setup sx sy
    windows=$(shown)
    xdotool mousemove 200 180 click --repeat 2 --delay 80 1
    if setup=$(wait_dialog "$windows"); then
        if placed "$setup" "Chart 1 Setup"; then
            shot 6-pane-setup
            read -r sx sy _ _ < <(xs_geometry "$setup")
            # OK lies at (540, 508), 72 x 30, in the setup's template.
            xdotool mousemove $((sx + 576)) $((sy + 523)) click 1
            gone "$setup" || fail "OK of the pane setup did not close it"
        fi
    else
        fail "the pane's double click opened no setup"
    fi
    shot 7-after-setup
    kill "$corvane" "$sim" 2>/dev/null
}

# Under the window manager the other programs' windows lie inside the screen with their frame
# (title bar and borders), which the window manager adds only once they show: each is looked
# at once the manager has framed and placed it.
frames() { # width height
    local width=$1 height=$2 program w x y ww wh
    for program in Tollmere KelmarTool FenwitTool; do
        mkdir -p "$work/$program"
        cp "$bin/$program" "$work/$program/"
        (cd "$work/$program" && exec "./$program") >"$work/$program.log" 2>&1 &
        local pid=$!
        xs_pids+=($pid)
        if ! w=$(xs_wait_window "$pid" framed); then
            fail "$program showed no window"
            xs_report "$pid" "$work/$program.log"
        else
            if ! xs_until xs_inside "$w" "$width" "$height"; then
                read -r x y ww wh < <(xs_geometry "$w")
                fail "$program's frame runs off the screen (inside at $x,$y ${ww}x$wh, frame $(xprop -id "$w" _NET_FRAME_EXTENTS | sed 's/.*= //'))"
                xs_report "$pid" "$work/$program.log"
            fi
            import -display "$DISPLAY" -window root "$out/$run-8-$program.png"
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
}

drive wm-1366x768 1366 768 openbox
frames 1366 768
xs_stop
drive nowm-1920x1080 1920 1080 none
xs_end "pointer run" "$out"
