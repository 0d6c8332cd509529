# Helpers for the end-to-end scripts that type into the real window. Sourced after the script
# has defined fail (what to do when a step fails).

# xdotool types a character the keyboard lacks by remapping a key for a moment, and the program
# can read the keyboard after the mapping is gone, losing the character. So the characters a
# test types get keys of their own first (media keys nobody presses here). The map leaves some
# key codes out; a character given one of those would have no key after all. Called once the
# program runs: the X server goes back to its own map when its last client leaves.
give_keys() {
    local xkb code=208 c hex
    xkb=$(mktemp)
    xkbcomp -xkb "$DISPLAY" "$xkb" 2>/dev/null || fail "cannot read the keyboard map"
    while IFS= read -r c; do
        until grep -q "^ *key <I$code> {" "$xkb"; do
            ((code < 255)) || fail "no media key left for $c"
            code=$((code + 1))
        done
        hex=$(printf '%s' "$c" | iconv -f UTF-8 -t UTF-32BE | od -An -tx1 | tr -d ' \n' |
            sed 's/^0*//')
        sed -i "s/^\( *key <I$code> {\).*\$/\1 [ U${hex^^} ] };/" "$xkb"
        code=$((code + 1))
    done < <(printf '%s' "$1" | grep -o .)
    xkbcomp "$xkb" "$DISPLAY" 2>/dev/null || fail "cannot load the keyboard map"
    xkbcomp -xkb "$DISPLAY" "$xkb" 2>/dev/null || fail "cannot read the keyboard map again"
    grep -q "key <I$((code - 1))> {.*\bU${hex^^}\b" "$xkb" ||
        fail "the keyboard map did not keep the keys given"
    rm -f "$xkb"
}

# Waits up to 10 s (or the seconds given second) for a condition (a shell expression); false
# when it did not come.
comes_true() {
    for _ in $(seq $((${2:-10} * 10))); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}
# The same, but fails with the text given second (the seconds are third).
wait_for() { comes_true "$1" "${3:-10}" || fail "$2"; }

# The bytes a text takes in the program's files.
gb() { printf '%s' "$1" | iconv -f UTF-8 -t GB18030; }

# Types a text one character at a time: on a busy machine a fast burst can drop one.
type_slowly() {
    local c
    while IFS= read -r c; do
        xdotool type --delay 100 "$c"
        sleep 0.3
    done < <(printf '%s' "$1" | grep -o .)
}
