#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all; each program ends with one line per figure
# (ours against the baseline measured in the same run), collected again at the end. Extra
# arguments go to every benchmark program (for example --benchmark_filter=md5/); startup.py and
# pages.py (the whole program under Xvfb) run with their defaults, or alone with their own
# options (--help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
source "$root/scripts/env.sh"

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIBORA_BENCH=ON \
    -DSCRIBORA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target scribora_bench_md5 scribora_bench_library scribora_bench_lines \
    scribora_bench_online \
    scribora scribora_browser scribora_bench_barewindow scribora_bench_watch \
    scribora_bench_makelibrary scribora_bench_pages scribora_bench_bareeditor \
    scribora_bench_keystroke scribora_bench_makenovel scribora_bench_import scribora_bench_keycount \
    scribora_bench_writertools

summary=()
for program in scribora_bench_md5 scribora_bench_library scribora_bench_lines scribora_bench_online \
    scribora_bench_pages scribora_bench_import scribora_bench_keycount scribora_bench_writertools; do
    echo "== $program"
    # Repetitions of ours and of the baseline interleave, so that a busy moment of the machine
    # falls on both sides instead of on one.
    output=$("$build/bin/$program" --benchmark_enable_random_interleaving=true "$@" |
        tee /dev/stderr)
    while IFS= read -r line; do
        summary+=("$line")
    done < <(grep -E '^[a-z0-9-]+: .*ratio ' <<<"$output" || true)
done

for script in startup.py pages.py; do
    echo "== $script"
    output=$(python3 "$root/bench/$script" --bin "$build/bin" | tee /dev/stderr)
    while IFS= read -r line; do
        summary+=("$line")
    done < <(grep -E '^[a-z0-9 -]+: ' <<<"$output" || true)
done

echo
echo "== Ratios"
printf '%s\n' "${summary[@]}"
