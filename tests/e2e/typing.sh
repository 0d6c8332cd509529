# Helpers for the end-to-end scripts that type into the real window. Sourced after the script
# has defined fail (what to do when a step fails).

# xdotool types a character the keyboard lacks by remapping a key for a moment, and the program
# can read the keyboard after the mapping is gone, losing the character. So the characters a
# test types get keys of their own first (media keys nobody presses here).
give_keys() {
    local xkb code=208 c hex
    xkb=$(mktemp)
    xkbcomp -xkb "$DISPLAY" "$xkb" 2>/dev/null || fail "cannot read the keyboard map"
    while IFS= read -r c; do
        hex=$(printf '%s' "$c" | iconv -f UTF-8 -t UTF-32BE | od -An -tx1 | tr -d ' \n' |
            sed 's/^0*//')
        sed -i "s/^\( *key <I$code> {\).*\$/\1 [ U${hex^^} ] };/" "$xkb"
        code=$((code + 1))
    done < <(printf '%s' "$1" | grep -o .)
    xkbcomp "$xkb" "$DISPLAY" 2>/dev/null || fail "cannot load the keyboard map"
    rm -f "$xkb"
}

# Waits up to 10 s (or the seconds given third) for a condition (a shell expression), else
# fails with the text given.
wait_for() {
    for _ in $(seq $((${3:-10} * 10))); do
        eval "$1" && return 0
        sleep 0.1
    done
    fail "$2"
}

# The bytes a text takes in the program's files.
gb() { printf '%s' "$1" | iconv -f UTF-8 -t GB18030; }
