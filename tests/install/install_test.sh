#!/usr/bin/env bash
# The programs installed as a user installs them: `cmake --install` into a temporary prefix,
# then each window program started as its desktop entry starts it (by name from PATH, in the
# user's home folder) on a real X server under a window manager. Each must show its window and
# keep its files in the user's folder ($XDG_DATA_HOME/<Program>), none in the install. The
# logger simulator finds its sample settings in the install. And the Debian package: its
# dependencies declared and the same files in it.
#
#   install_test.sh BUILD_DIR SOURCE_DIR OUT
set -uo pipefail
build=$1
src=$2
out=$3
mkdir -p "$out"
source "$src/tests/support/xscreen.sh"
xs_begin Xvfb openbox xdotool xwininfo xprop import desktop-file-validate dpkg-deb cpack objdump

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
programs=(Corvane KelmarTool FenwitTool Tollmere)
shipped=(bin/loggersim-net bin/loggersim-serial share/corvane/ALARM.WAV share/corvane/loggers.ini
    share/corvane/resources/bitmaps/128.png share/corvane/resources/png/570.png
    share/corvane/resources/cartoon/560.gif)
for p in "${programs[@]}"; do
    name=${p,,}
    shipped+=("bin/$p" "share/applications/$name.desktop")
    for size in 16 24 32 48 64 128 256; do shipped+=("share/icons/hicolor/${size}x$size/apps/$name.png"); done
    desktop-file-validate "$prefix/share/applications/$name.desktop" || fail "$name.desktop is not a valid entry"
done
# Tollmere's service, where the tree has its unit, started from the install.
for unit in "$src"/centre/*.service "$src"/centre/*/*.service; do
    [ -f "$unit" ] || continue
    shipped+=("lib/systemd/system/$(basename "$unit")")
    grep -qx "ExecStart=$prefix/bin/Tollmere .*" "$prefix/lib/systemd/system/$(basename "$unit")" ||
        fail "$(basename "$unit") does not start the installed Tollmere"
done
for f in "${shipped[@]}"; do [ -f "$prefix/$f" ] || fail "the install has no $f"; done
bin_before=$(ls -A "$prefix/bin")

# A user of their own: a fresh home, the data folder by its default.
export HOME=$work/home
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME
export PATH="$prefix/bin:$PATH"
data=$HOME/.local/share

xs_start_xvfb 1366 768 "$work/xvfb.log" || { echo "Xvfb did not start"; exit 1; }
xs_start_openbox "$work/openbox.log" || { echo "openbox did not start"; exit 1; }

# What each program writes into its folder at its first start.
declare -A first_files=(
    [Corvane]="SystemPara.ini EmailPara.ini Direct_Mode/ProfilePage_One"
    [KelmarTool]="KelmarTool.ini"
    [FenwitTool]="FenwitTool.ini"
    [Tollmere]="DataLog"
)
for p in "${programs[@]}"; do
    exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/${p,,}.desktop")
    (cd "$HOME" && exec $exec_line) >"$work/$p.log" 2>&1 &
    pid=$!
    xs_pids+=($pid)
    if ! w=$(xs_wait_window "$pid" framed); then
        fail "$p (started as \"$exec_line\") showed no window"
        xs_report "$pid" "$work/$p.log"
        continue
    fi
    import -display "$DISPLAY" -window root "$out/installed-$p.png"
    for f in ${first_files[$p]}; do
        xs_until test -e "$data/$p/$f" || fail "$p did not write $f into $data/$p"
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
done
[ "$(ls -A "$prefix/bin")" = "$bin_before" ] || fail "a program wrote into the install's bin folder: $(ls -A "$prefix/bin")"

# The simulator in a folder without settings plays the sample loggers of the install.
mkdir -p "$work/empty"
(cd "$work/empty" && exec loggersim-net) >"$work/sim.log" 2>&1 &
sim=$!
xs_pids+=($sim)
xs_until grep -q "running 3 logger(s)" "$work/sim.log" || fail "loggersim-net did not start the sample loggers: $(cat "$work/sim.log")"
grep -qF "playing the sample loggers of $prefix/share/corvane/loggers.ini" "$work/sim.log" ||
    fail "loggersim-net did not say which settings it plays"
kill "$sim" 2>/dev/null

# The package: the libraries the programs link are its dependencies, and the same files.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack made no package"; }
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -1)
if [ -n "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
    grep -qx fonts-crosextra-carlito <<<"$names" || fail "the package does not depend on Carlito: $depends"
    # Every library a program links comes from a package the package depends on.
    for lib in $(objdump -p "$prefix"/bin/* | awk '/NEEDED/{print $2}' | sort -u); do
        owners=$(dpkg -S "*/$lib" 2>/dev/null | sed 's/: .*//; s/:[a-z0-9]*//g' | tr ', ' '\n\n' | sort -u)
        [ -n "$owners" ] || { fail "no package holds $lib"; continue; }
        grep -qxF -f <(echo "$owners") <<<"$names" || fail "the package does not depend on $(echo $owners) for $lib: $depends"
    done
    contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for f in "${shipped[@]}"; do
        grep -qx "./usr/$f" <<<"$contents" || fail "the package has no /usr/$f"
    done
    if grep -q "tests/\|bench_\|corvane_make" <<<"$contents"; then fail "the package holds test or build programs"; fi
    for unit in "$src"/centre/*.service "$src"/centre/*/*.service; do
        [ -f "$unit" ] || continue
        dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/lib/systemd/system/$(basename "$unit")" |
            grep -qx "ExecStart=/usr/bin/Tollmere .*" || fail "the package's $(basename "$unit") does not start /usr/bin/Tollmere"
    done
fi

xs_end "install test" "$out"
