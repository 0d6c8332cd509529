#!/usr/bin/env bash
# The real program in a fresh program folder: its window maps, stays the same X window once the
# web engine is in (a re-created window is a visible flash), carries the program's icon, is
# captured as a screenshot, and a SIGTERM closes it cleanly with data/gconfig.dat written.
#   startup.sh <scribora binary> <artefact folder>
set -euo pipefail

name=startup
source "$(dirname "$0")/session.sh"
logs=("$artefacts/scribora.log")

export SCRIBORA_HOME="$home"
# Started as from a menu entry: the program itself settles the engine's sandbox (it must run as
# root too, where the engine refuses to start with its sandbox on).
unset QTWEBENGINE_DISABLE_SANDBOX
# The engine frees some objects with a mismatched delete and keeps others to the end.
export ASAN_OPTIONS="new_delete_type_mismatch=0:detect_leaks=0:detect_odr_violation=0"
export QT_LOGGING_RULES="qt.webenginecontext.info=false;js=false"
unset QT_QPA_PLATFORM

cd "$home"
"$program" >"$artefacts/scribora.log" 2>&1 &
pid=$!

# Only this process's window: other tests may show windows on the same display.
find_window() {
    xdotool search --all --onlyvisible --pid "$pid" --name '^Scribora' 2>/dev/null || true
}

window=$(wait_for_window)
if [[ -z "$window" ]]; then
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    fail "no visible window named Scribora within 60 s"
fi
[[ $(wc -w <<<"$window") -eq 1 ]] || fail "more than one main window: $window"
echo "window $window mapped"

# The engine is loaded after the first expose; its helper process shows it is running.
engine=no
for _ in $(seq 300); do
    if pgrep -P "$pid" -f QtWebEngineProcess >/dev/null; then
        engine=yes
        break
    fi
    sleep 0.1
done
[[ $engine == yes ]] || fail "the web engine did not start within 30 s"
sleep 5

kill -0 "$pid" 2>/dev/null || fail "the program ended while the web engine loaded"
# The program's icon comes once the window has painted; a window manager shows it.
xprop -id "$window" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) = ' ||
    fail "the window has no icon"
after=$(find_window)
[[ "$after" == "$window" ]] || fail "the window was re-created: $window became '${after}'"
xwininfo -id "$window" >/dev/null 2>&1 || fail "window $window no longer exists"

shot="$artefacts/scribora-startup.png"
import -window root "$shot" || fail "screenshot failed"
import -window "$window" "$artefacts/scribora-window.png" || fail "window capture failed"
# A blank or unpainted window has next to no colours; the band, the tabs and the page have many.
colours=$(convert "$artefacts/scribora-window.png" -format %k info:)
[[ $colours -gt 8 ]] || fail "the window looks blank ($colours colours)"
echo "screenshot: $shot"

# Where the window is: a fresh folder and no window manager give the default rectangle.
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

kill -TERM "$pid"
status=0
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 30 s after SIGTERM"
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || fail "exit status $status after SIGTERM"

settings="$home/data/gconfig.dat"
[[ -f "$settings" ]] || fail "data/gconfig.dat was not written"
size=$(stat -c %s "$settings")
[[ $size -eq 516 ]] || fail "data/gconfig.dat has $size bytes, not 516"

read -r left top right bottom < <(od -An -t d4 -N 16 --endian=little "$settings")
w=$((screen_w < 1040 ? screen_w : 1040))
h=$((screen_h - 30 < 750 ? screen_h - 30 : 750))
dl=$(((screen_w - w) / 2))
dt=$(((screen_h - h - 30) / 2))
((dt < 0)) && dt=0
expected="$dl $dt $((dl + w)) $((dt + h))"
[[ "$left $top $right $bottom" == "$expected" ]] ||
    fail "saved rectangle $left $top $right $bottom, expected $expected on ${screen_w}x${screen_h}"
reserved=$(od -An -c -j 16 -N 4 "$settings" | tr -s ' ')
[[ "$reserved" == " C : \\ \\0" ]] || fail "reserved text is '$reserved', not C:\\"

echo "PASS: window $window kept, exit 0, data/gconfig.dat 516 bytes ($left $top $right $bottom)"
