#!/usr/bin/env bash
# Builds Scribora, installs it into ~/.local/opt/Scribora (with install.log, the menu and desktop
# entries and the uninstall entry) and starts it there. Running it again updates the installation
# and leaves the library (xsdata/) and the settings under data/ alone. Without a display it starts
# on Xvfb, waits for the window, saves a screenshot and says where.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --run
source "$root/scripts/env.sh"

build="$root/build/release"
prefix="$HOME/.local/opt/Scribora"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIBORA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
python3 "$root/scripts/install.py" "$build" "$prefix"

if [[ -n "${DISPLAY:-}" ]]; then
    exec "$prefix/scribora"
fi

shot="$root/build/scribora-screenshot.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1/scribora" & pid=$!
    if timeout 60 xdotool search --sync --onlyvisible --name "Scribora" >/dev/null; then
        sleep 2
        import -window root "$2"
        echo "Screenshot saved: $2"
    fi
    kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
' _ "$prefix" "$shot"
