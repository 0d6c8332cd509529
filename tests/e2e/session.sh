# The frame of an end-to-end script called with the program and an artefact folder first: the
# script runs again under an X server of its own when there is no display; then $program and
# $artefacts, a fresh program folder ($home), the program's process ($pid, set when it starts)
# killed and the folder removed at the end, and fail, which keeps a screenshot and shows the end
# of the program's logs. Sourced with the script's arguments once it has set $name (the
# artefacts' prefix); the logs to show, when they are not "$artefacts/$name"*.log, go in the
# array logs.

program=$(readlink -f "$1")
artefacts=$2
mkdir -p "$artefacts"
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

home=$(mktemp -d)
pid=
fail() {
    echo "FAIL: $*" >&2
    import -window root "$artefacts/$name-failure.png" 2>/dev/null || true
    [[ -n "${logs+set}" ]] || logs=("$artefacts/$name"*.log)
    local file
    for file in "${logs[@]}"; do
        [[ -f "$file" ]] || continue
        echo "--- $file (last 40 lines) ---" >&2
        tail -n 40 "$file" >&2
    done
    exit 1
}
# The visible windows of the program's process ($pid) whose name matches the pattern given
# (default: the main windows, "Scribora(主窗口)"), once there is one, within the seconds given
# (default a minute: a sanitizer build starts slowly); nothing when none came. A message box of
# the program is called "Scribora" alone and is no main window. Searched again and again rather
# than with xdotool's --sync: a window that another program on the display destroys while
# xdotool looks at it ends that search with an X error.
wait_for_window() {
    local found deadline=$((SECONDS + ${2:-60}))
    while ((SECONDS < deadline)); do
        found=$(xdotool search --all --onlyvisible --pid "$pid" --name "${1:-^Scribora[(]}" \
            2>/dev/null || true)
        if [[ -n "$found" ]]; then
            echo "$found"
            return
        fi
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.2
    done
}
# Whether a window of the program's process with a name that matches the pattern is shown.
window_shown() {
    [[ -n $(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null || true) ]]
}

# The program's environment: the fresh folder as its home and the current directory, and no web
# page to load (the tests are about the writer's pages).
use_fresh_program_folder() {
    export SCRIBORA_HOME="$home"
    # The engine frees some objects with a mismatched delete and keeps others to the end.
    export ASAN_OPTIONS="new_delete_type_mismatch=0:detect_leaks=0:detect_odr_violation=0"
    export QT_LOGGING_RULES="qt.webenginecontext.info=false;js=false"
    unset QT_QPA_PLATFORM
    mkdir -p "$home/data"
    printf '[MAIN_URL]\r\nabout:blank\r\n' >"$home/data/main.htm"
    cd "$home"
}
# Starts $program with its output in the log given and waits for its main window ($window).
start_program() {
    "$program" >"$1" 2>&1 &
    pid=$!
    window=$(wait_for_window | head -n 1)
    [[ -n "$window" ]] || fail "no window within 60 s ($(basename "$1"))"
    # A moment for the first page to settle before the first click.
    sleep 2
}
# Ends the program as a session ends it, with SIGTERM, and fails unless it exits cleanly.
stop_program() {
    kill -TERM "$pid"
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "still running 30 s after SIGTERM"
    local status=0
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 0 ]] || fail "exit status $status after SIGTERM"
}

# Positions inside the main window: the pages start 56 pixels down, below the icon row and the
# tabs; the controls sit where the pages place them. Button 3 opens a context menu.
click() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; sleep "${4:-1}"; }
caption() { xdotool getwindowname "$window"; }
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
