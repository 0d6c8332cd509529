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
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
