#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all; each program ends with one line per figure
# (ours against the baseline measured in the same run), collected again at the end. Extra
# arguments go to every benchmark program (for example --benchmark_filter=md5/); startup.py,
# pages.py and the soak (the whole program under Xvfb) run with their defaults, or alone with
# their own options (--help; the soak: scribora_bench_soak --tabs N --novels N --settle-ms N
# under xvfb-run).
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
    scribora_bench_writertools scribora_bench_soak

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

# Many tabs opened and closed in the program itself: memory of its process tree against the
# start of the same run.
echo "== scribora_bench_soak"
output=$(xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/scribora_bench_soak" |
    tee /dev/stderr)
while IFS= read -r line; do
    summary+=("$line")
done < <(grep -E '^[a-z0-9 -]+: ' <<<"$output" || true)

echo
echo "== Ratios"
printf '%s\n' "${summary[@]}"
