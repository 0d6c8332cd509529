#!/usr/bin/env python3
"""The editor page in the whole program under Xvfb: keystroke to repaint and memory.

Keystroke: a novel whose first chapter is 2 MB is opened from the novel list with a click on its
"编辑小说" cell; then keys are pressed at the start of the chapter through XTEST and timed until
the window shows them (scribora_bench_watch's probe, in scribora_bench_keystroke), against the
same keystrokes in a bare QPlainTextEdit holding the same text (scribora_bench_bareeditor), in
interleaved rounds under one Xvfb. The bare editor runs a second time beside an empty
QOpenGLWidget, as the program's frame holds one for its web views, to show that surface's share.

Memory: the process tree (the program and its web engine processes) with only the main page,
then with an editor page open on a novel whose first chapter is 1 MB; the difference less the
chapter's size, and whether opening the editor started any web engine process.

Builds nothing: bench/run.sh builds the Release tree first. Figures go to stdout, one line
each, as "name: ..."; progress goes to stderr.
"""

import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402  (the Xvfb, server, session and memory helpers)

KEYSTROKE_GOAL = 1.2
MEMORY_GOAL_MIB = 5.0
NOVEL_NAME = "测速小说"
NOVEL_TYPE = "都市言情"
EDITOR_TITLE = "[%s]%s - Scribora" % (NOVEL_TYPE, NOVEL_NAME)
# In window coordinates: the band above the pages is 58 pixels and the page's edge lies 2 pixels
# outside the view. On the main page the list starts 32 pixels down, its first row under the
# header; on an editor page the chapter text box starts at (260, 155).
PAGE_ORIGIN = (-2, 56)
FIRST_ROW_EDIT_CELL = (5 + 250 + 40, 32 + 24 + 10)
CHAPTER_TEXT = (260 + 100, 155 + 100)


def log(text):
    print(text, file=sys.stderr, flush=True)


def make_home(bin_dir, server, chapter_kib):
    home = startup.make_program_folder(bin_dir, server, False)
    result = subprocess.run([os.path.join(bin_dir, "scribora_bench_makenovel"), home, "20",
                             str(chapter_kib), NOVEL_NAME],
                            check=True, stdout=subprocess.PIPE, text=True)
    return home, result.stdout.strip()


def click(session, point, double=False):
    x, y = PAGE_ORIGIN[0] + point[0], PAGE_ORIGIN[1] + point[1]
    startup.xdotool("mousemove", "--window", session.window, x, y, "click",
                    *(["--repeat", "2"] if double else []), "1")


def open_first_novel(session):
    if not startup.wait_title(session.window, startup.MAIN_TITLE):
        raise SystemExit("pages: the main page did not open")
    click(session, FIRST_ROW_EDIT_CELL)
    if not startup.wait_title(session.window, EDITOR_TITLE, timeout=30):
        raise SystemExit("pages: clicking 编辑小说 on the first row did not open its editor "
                         "(title %r)" % startup.window_title(session.window))


def time_keystrokes(bin_dir, env, session, keystrokes):
    # Into the text box, at the start of the chapter.
    click(session, CHAPTER_TEXT)
    startup.xdotool("key", "ctrl+Home")
    time.sleep(0.5)
    result = subprocess.run([os.path.join(bin_dir, "scribora_bench_keystroke"), "--window",
                             session.window, "--keystrokes", str(keystrokes)],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=600)
    figures = dict(item.split("=", 1) for item in result.stdout.split())
    if "median_ms" not in figures:
        raise SystemExit("pages: keystrokes not timed: %s" % result.stderr.strip())
    return figures


def measure_keystroke(bin_dir, env, home, novel_id, rounds, keystrokes):
    scribora = os.path.join(bin_dir, "scribora")
    bare = [os.path.join(bin_dir, "scribora_bench_bareeditor"), home, novel_id]
    ours, baseline, with_gl = [], [], []
    for run in range(rounds):
        # Interleaved, so that a busy moment of the machine falls on both sides.
        startup.forget_window_position(home)
        # Each run ends with its keystrokes unsaved and the program killed; the next would start
        # by offering to restore them.
        shutil.rmtree(os.path.join(home, "data", "journal"), ignore_errors=True)
        session = startup.Session(scribora, env)
        try:
            open_first_novel(session)
            ours.append(time_keystrokes(bin_dir, env, session, keystrokes))
        finally:
            session.close()
        for command, figures in ((bare, baseline), (bare + ["--gl-surface"], with_gl)):
            session = startup.Session(command, env)
            try:
                time.sleep(1)
                figures.append(time_keystrokes(bin_dir, env, session, keystrokes))
            finally:
                session.close()
        log("round %d: scribora %s / bare editor %s / bare editor with a GL surface %s"
            % (run + 1, ours[-1], baseline[-1], with_gl[-1]))
    median = statistics.median(float(r["median_ms"]) for r in ours)
    bare_median = statistics.median(float(r["median_ms"]) for r in baseline)
    gl_median = statistics.median(float(r["median_ms"]) for r in with_gl)
    ratio = median / bare_median
    return ["keystroke-x11: scribora %.2f ms, bare QPlainTextEdit %.2f ms, ratio %.2f (goal <= "
            "%.1fx, %s; key press through XTEST to the repainted window at the start of a 2 MB "
            "chapter, median of %d rounds of %d keystrokes)"
            % (median, bare_median, ratio, KEYSTROKE_GOAL,
               "met" if ratio <= KEYSTROKE_GOAL else "MISSED", rounds, keystrokes),
            "keystroke-x11-gl: bare QPlainTextEdit beside an empty QOpenGLWidget %.2f ms, without "
            "it %.2f ms, ratio %.2f (what the frame's OpenGL surface alone costs a keystroke; "
            "scribora against the bare editor with that surface: ratio %.2f)"
            % (gl_median, bare_median, gl_median / bare_median, median / gl_median)]


def process_names(root):
    names = {}
    for pid in startup.process_tree(root):
        try:
            with open("/proc/%d/comm" % pid) as f:
                names[pid] = f.read().strip()
        except OSError:
            pass
    return names


def process_uss_kib(root):
    """USS of each process of the tree, to tell which one grew."""
    sizes = {}
    for pid in startup.process_tree(root):
        sizes[pid] = startup.tree_memory_kib_of([pid])["uss"]
    return sizes


def file_pages_kib(root):
    """The part of the tree's USS that is clean pages of files read (fonts, program code): the
    kernel can drop them at any time, unlike the heap."""
    total = 0
    for pid in startup.process_tree(root):
        try:
            with open("/proc/%d/smaps" % pid) as f:
                backed = False
                for line in f:
                    field = line.split()
                    if field and "-" in field[0] and not field[0].endswith(":"):
                        backed = len(field) > 5 and field[5].startswith("/")
                    elif backed and field[0] == "Private_Clean:":
                        total += int(field[1])
        except (OSError, IndexError, ValueError):
            pass
    return total


def web_processes(names):
    return {pid for pid, name in names.items() if "webengine" in name.lower()}


def measure_editor_memory(bin_dir, env, home, server):
    chapter = max(glob.glob(os.path.join(home, "xsdata", "*", "sec_*.ini")),
                  key=os.path.getsize)
    text_kib = os.path.getsize(chapter) / 1024.0
    startup.forget_window_position(home)
    session = startup.Session(os.path.join(bin_dir, "scribora"), env, server)
    try:
        if not startup.wait_title(session.window, startup.MAIN_TITLE):
            raise SystemExit("pages: the main page did not open")
        time.sleep(2)
        main_mem = session.memory_kib()
        main_files = file_pages_kib(session.process.pid)
        before = process_names(session.process.pid)
        before_uss = process_uss_kib(session.process.pid)
        open_first_novel(session)
        time.sleep(1)
        editor_mem = session.memory_kib()
        editor_files = file_pages_kib(session.process.pid)
        after = process_names(session.process.pid)
        after_uss = process_uss_kib(session.process.pid)
    finally:
        session.close()
    log("memory: main page %s KiB, with the editor page %s KiB" % (main_mem, editor_mem))
    for pid in sorted(set(before) | set(after)):
        log("  %s %d: USS %s -> %s KiB" % (after.get(pid, before.get(pid)), pid,
                                          before_uss.get(pid, "-"), after_uss.get(pid, "-")))
    extra = {k: (editor_mem[k] - main_mem[k] - text_kib) / 1024.0 for k in ("pss", "uss")}
    files = (editor_files - main_files) / 1024.0
    new_web = web_processes(after) - web_processes(before)
    return [
        "editor-memory: %.1f MiB beyond the text (%.1f MiB more with the editor page open on a "
        "%.1f MiB chapter), goal <= %.0f MiB, %s (USS of the process tree, of which %.1f MiB "
        "clean pages of files read, such as fonts and code; PSS %.1f MiB beyond the text)"
        % (extra["uss"], extra["uss"] + text_kib / 1024.0, text_kib / 1024.0, MEMORY_GOAL_MIB,
           "met" if extra["uss"] <= MEMORY_GOAL_MIB else "MISSED", files, extra["pss"]),
        "editor-web-processes: %d web engine processes started by opening the editor page "
        "(goal 0, %s; %d in the tree before)"
        % (len(new_web), "met" if not new_web else "MISSED", len(web_processes(before))),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", required=True, help="the Release tree's bin folder")
    parser.add_argument("--rounds", type=int, default=3, help="sessions of each program")
    parser.add_argument("--keystrokes", type=int, default=80, help="keystrokes per session")
    parser.add_argument("--skip-memory", action="store_true")
    args = parser.parse_args()

    server = startup.PageServer()
    display = startup.Xvfb()
    homes = []
    try:
        startup.XDOTOOL_ENV["DISPLAY"] = display.display
        home, novel_id = make_home(args.bin, server, 2048)
        homes.append(home)
        env = startup.program_env(display.display, home)
        lines = measure_keystroke(args.bin, env, home, novel_id, args.rounds, args.keystrokes)
        if not args.skip_memory:
            home, _ = make_home(args.bin, server, 1024)
            homes.append(home)
            env = startup.program_env(display.display, home)
            lines += measure_editor_memory(args.bin, env, home, server)
    finally:
        display.close()
        server.close()
        for home in homes:
            shutil.rmtree(home, ignore_errors=True)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
