# The frame of an end-to-end script: a fresh program folder ($home), the program's process ($pid,
# set by the script when it starts it) killed and the folder removed at the end, and fail, which
# keeps a screenshot and shows the end of the program's logs. Sourced once the script runs under
# an X server and has set $artefacts, $name (the artefacts' prefix) and, when they are not
# "$artefacts/$name"*.log, the logs to show in the array logs.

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
# The visible main windows ("Scribora(主窗口)") of the program's process ($pid), once there is one,
# within a minute (a sanitizer build starts slowly); nothing when none came. A message box of the
# program is called "Scribora" alone and is not one. Searched again and again rather than with
# xdotool's --sync: a window that another program on the display destroys while xdotool looks
# at it ends that search with an X error.
wait_for_window() {
    local found deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        found=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Scribora[(]' 2>/dev/null ||
            true)
        if [[ -n "$found" ]]; then
            echo "$found"
            return
        fi
        kill -0 "$pid" 2>/dev/null || return
        sleep 0.2
    done
}
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
