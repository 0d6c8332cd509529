#!/usr/bin/env python3
"""Start-up and memory of the whole program under Xvfb, against a bare Qt window built in the
same tree and measured in the same run.

Times exec -> main window mapped and painted, and exec -> the main page's start document shown
in its web column, by running each program several times (interleaved) under one Xvfb through
scribora_bench_watch; checks that the window keeps its id after mapping. Then measures the
memory of the whole process tree (the program and its web engine processes) per extra web page
tab, and whether opening and closing a tab many times makes the program grow. Web pages come
from the tests' page server on 127.0.0.1, so no outside network is needed; where to click in the
window comes from the real band (scribora_bench_bandpoints).

Builds nothing: bench/run.sh builds the Release tree first. Figures go to stdout, one line
each, as "name: ..."; progress goes to stderr.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

NOVELS = 1000
SCREEN = (1280, 1024)
START_GOAL = 1.5
# The start document's text colour, looked for at the bottom left of the web column, the right
# 200 pixels of the main page beside the novel list (the library always has novels here). The
# novel names are drawn in the same colour, so a look into the list would find them instead.
START_TEXT = "336699"
START_LOOKS = ["-200,-80,200,80"]
PAGE_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                           "tests", "support", "serve.py")
PAGE_TITLE = "benchpage"
MAIN_TITLE = "Scribora(主窗口)"
PAGE = ("<html><head><title>%s</title></head><body style='background:#2e8b57'>"
        "<h1>bench page</h1><p>%s</p></body></html>" % (PAGE_TITLE, "文字 " * 200))


def log(text):
    print(text, file=sys.stderr, flush=True)


def crlf_gb18030(lines):
    return "".join(line + "\r\n" for line in lines).encode("gb18030")


class PageServer:
    """The tests' page server on a free port of 127.0.0.1, answering every path with the page
    for the web tabs, and counting the requests for that page."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="scribora-bench-www-")
        with open(os.path.join(self.folder, "page.htm"), "wb") as f:
            f.write(PAGE.encode("utf-8"))
        # The server ends when its standard input closes, even if this script is killed.
        self.process = subprocess.Popen(
            [sys.executable, PAGE_SERVER, self.folder, "--fallback", "page.htm",
             "--charset", "utf-8"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        port = self.process.stdout.readline().strip()
        if not port:
            raise SystemExit("startup: the page server did not start")
        self.address = "http://127.0.0.1:%s" % port
        self.pages_served = 0
        threading.Thread(target=self.count_pages, daemon=True).start()

    def count_pages(self):
        for line in self.process.stdout:
            if line.rstrip("\n") == "GET /page.htm":
                self.pages_served += 1

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class Xvfb:
    """One display for every run, started on a free display number."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % SCREEN, "-br", "-nolisten", "tcp"],
            pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise SystemExit("startup: Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def make_program_folder(bin_dir, server, novel_folders):
    home = tempfile.mkdtemp(prefix="scribora-bench-")
    os.makedirs(os.path.join(home, "data"))
    # Every address the program might reach points at the local server.
    with open(os.path.join(home, "data", "server.ini"), "wb") as f:
        f.write(crlf_gb18030(["[UPDATE_SERVER]", server.address,
                              "[WEB_SITE]", server.address]))
    with open(os.path.join(home, "data", "main.htm"), "wb") as f:
        f.write(crlf_gb18030(["[BUTTON_NAVI_URL_V2]", server.address + "/page.htm",
                              "[DEFAULT_NULL_URL]", server.address + "/page.htm"]))
    command = [os.path.join(bin_dir, "scribora_bench_makelibrary"), home, str(NOVELS)]
    if not novel_folders:
        command.append("--index-only")
    subprocess.run(command, check=True)
    return home


def program_env(display, home):
    env = dict(os.environ, DISPLAY=display, SCRIBORA_HOME=home, QT_QPA_PLATFORM="xcb")
    # As scripts/env.sh: the web engine refuses to run as root with its sandbox on.
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    env.setdefault("QT_LOGGING_RULES", "qt.webenginecontext.info=false;js=false")
    if "XDG_RUNTIME_DIR" not in env:
        env["XDG_RUNTIME_DIR"] = os.path.join(home, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def forget_window_position(home):
    # Every run opens at the default place and size, as the bare window does.
    try:
        os.remove(os.path.join(home, "data", "gconfig.dat"))
    except FileNotFoundError:
        pass


def watch(bin_dir, env, program, hold_ms, looks):
    command = [os.path.join(bin_dir, "scribora_bench_watch"), "--hold-ms", str(hold_ms)]
    for look in looks:
        command += ["--look", START_TEXT + ":" + look]
    command += ["--", program]
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, timeout=120)
    figures = dict(item.split("=", 1) for item in result.stdout.split())
    if result.returncode != 0 or "painted_ms" not in figures:
        raise SystemExit("startup: %s showed no painted window (%s)"
                         % (os.path.basename(program), result.stdout.strip()))
    return figures


def median_of(runs, key):
    values = [float(r[key]) for r in runs if float(r[key]) >= 0]
    return statistics.median(values) if values else -1.0


def time_startup(bin_dir, env, home, runs, hold_ms):
    scribora = os.path.join(bin_dir, "scribora")
    bare = os.path.join(bin_dir, "scribora_bench_barewindow")
    ours, baseline = [], []
    for run in range(runs):
        # Interleaved, so that a busy moment of the machine falls on both sides.
        forget_window_position(home)
        ours.append(watch(bin_dir, env, scribora, hold_ms, START_LOOKS))
        baseline.append(watch(bin_dir, env, bare, 0, []))
        log("run %d: scribora %s / bare window %s" % (run + 1, ours[-1], baseline[-1]))

    lines = []
    painted, bare_painted = median_of(ours, "painted_ms"), median_of(baseline, "painted_ms")
    ratio = painted / bare_painted
    lines.append("startup: scribora %.0f ms, bare window %.0f ms, ratio %.2f (goal <= %.1fx, "
                 "%s; exec to main window mapped and painted, median of %d)"
                 % (painted, bare_painted, ratio, START_GOAL,
                    "met" if ratio <= START_GOAL else "MISSED", runs))
    mapped, bare_mapped = median_of(ours, "mapped_ms"), median_of(baseline, "mapped_ms")
    lines.append("mapped: scribora %.0f ms, bare window %.0f ms, ratio %.2f "
                 "(exec to main window mapped, median of %d)"
                 % (mapped, bare_mapped, mapped / bare_mapped, runs))
    kept = sum(1 for r in ours if r["recreated"] == "0" and r["other_windows"] == "0")
    lines.append("recreation: the main window kept its id for %g s after painting in %d of "
                 "%d runs (%s)" % (hold_ms / 1000, kept, runs, "met" if kept == runs else "MISSED"))
    shown = [r for r in ours if float(r["document_ms"]) >= 0]
    if shown:
        document = median_of(ours, "document_ms")
        lines.append("start-document: scribora %.0f ms, bare window painted %.0f ms, ratio %.2f "
                     "(exec to the start document in the web column, shown in %d of %d runs)"
                     % (document, bare_painted, document / bare_painted, len(shown), runs))
    else:
        lines.append("start-document: not seen in the web column in %d runs" % runs)
    ended = sum(1 for r in ours if r["exit"] == "0")
    if ended != runs:
        lines.append("termination: scribora ended cleanly on SIGTERM in %d of %d runs"
                     % (ended, runs))
    return lines


def process_tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                # The name may hold spaces and brackets: the fields after it are what count.
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    tree, pending = [], [root]
    while pending:
        pid = pending.pop()
        tree.append(pid)
        pending.extend(children.get(pid, []))
    return tree


def tree_memory_kib(root):
    """Memory of the process tree: PSS (shared pages split among their users, so the tree's
    share also moves when other programs map the same libraries) and USS (pages of the tree's
    processes alone, which nothing outside moves)."""
    return tree_memory_kib_of(process_tree(root))


def tree_memory_kib_of(pids):
    """PSS and USS, as above, of the given processes."""
    pss = uss = 0
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    field = line.split()
                    if field[0] == "Pss:":
                        pss += int(field[1])
                    elif field[0] in ("Private_Clean:", "Private_Dirty:"):
                        uss += int(field[1])
        except (OSError, IndexError, ValueError):
            pass
    return {"pss": pss, "uss": uss}


def settled_memory_kib(root, timeout=10.0):
    """Waits for the tree to stop growing or shrinking (pages load, renderers end)."""
    previous = tree_memory_kib(root)
    deadline = time.monotonic() + timeout
    calm = 0
    while time.monotonic() < deadline and calm < 2:
        time.sleep(0.5)
        current = tree_memory_kib(root)
        calm = calm + 1 if abs(current["uss"] - previous["uss"]) < 512 else 0
        previous = current
    return previous


def xdotool(*args, timeout=30):
    return subprocess.run(["xdotool", *map(str, args)], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True, timeout=timeout,
                          env=XDOTOOL_ENV).stdout.strip()


XDOTOOL_ENV = dict(os.environ)


def window_title(window):
    return xdotool("getwindowname", window)


def wait_title(window, title, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if window_title(window) == title:
            return True
        time.sleep(0.05)
    return False


def band_points(bin_dir, width):
    """Where to click in a main frame of this width: "web-navi" for the band's 网址导航 button,
    and for each number of open tabs the close box of the last one."""
    output = subprocess.run([os.path.join(bin_dir, "scribora_bench_bandpoints"), str(width)],
                            stdout=subprocess.PIPE, text=True, check=True).stdout
    points = {}
    for line in output.splitlines():
        field = line.split()
        if field[0] == "web-navi":
            points["web-navi"] = (int(field[1]), int(field[2]))
        elif field[0] == "close-box":
            points[int(field[1])] = (int(field[2]), int(field[3]))
    return points


class Session:
    """One running program whose tabs are opened and closed with the mouse."""

    def __init__(self, program, env, server=None):
        """program: its path, or a list of it and its arguments."""
        self.server = server
        command = program if isinstance(program, list) else [program]
        program = command[0]
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        found = xdotool("search", "--sync", "--onlyvisible", "--pid", self.process.pid)
        if not found:
            self.close()
            raise SystemExit("startup: %s showed no window" % os.path.basename(program))
        self.window = found.split()[0]
        geometry = xdotool("getwindowgeometry", "--shell", self.window)
        self.width = int(dict(l.split("=") for l in geometry.splitlines())["WIDTH"])
        self.bin_dir = os.path.dirname(program)
        self.points = None
        self.tabs = 1

    def point(self, key):
        """A point of the band (see band_points), in window coordinates."""
        if self.points is None:
            self.points = band_points(self.bin_dir, self.width)
        return self.points[key]

    def memory_kib(self, timeout=10.0):
        return settled_memory_kib(self.process.pid, timeout)

    def open_web_tab(self):
        served = self.server.pages_served
        xdotool("mousemove", "--window", self.window, *self.point("web-navi"), "click", "1")
        self.tabs += 1
        # The title alone cannot tell: the tab before showed the same page.
        deadline = time.monotonic() + 15
        while self.server.pages_served == served and time.monotonic() < deadline:
            time.sleep(0.02)
        if not wait_title(self.window, PAGE_TITLE + " - Scribora"):
            raise SystemExit("startup: the web page tab did not show its page")

    def close_current_tab(self):
        # The current tab is the last one opened.
        xdotool("mousemove", "--window", self.window, *self.point(self.tabs), "click", "1")
        self.tabs -= 1
        if self.tabs == 1 and not wait_title(self.window, MAIN_TITLE):
            raise SystemExit("startup: closing the web page tab did not bring back the main page")
        time.sleep(0.1)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            pass
        # The whole group, so that no renderer outlives the run.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()


def measure_memory(bin_dir, env, home, server, tabs, cycles):
    forget_window_position(home)
    bare = Session(os.path.join(bin_dir, "scribora_bench_barewindow"), env)
    bare_mem = bare.memory_kib()
    bare.close()

    session = Session(os.path.join(bin_dir, "scribora"), env, server)
    try:
        if not wait_title(session.window, MAIN_TITLE):
            raise SystemExit("startup: the main page did not open")
        time.sleep(2)
        main_mem = session.memory_kib()
        for _ in range(tabs):
            session.open_web_tab()
        tabs_mem = session.memory_kib()
        log("memory: main page %s KiB, with %d web tabs %s KiB" % (main_mem, tabs, tabs_mem))
        for _ in range(tabs):
            session.close_current_tab()
        before = session.memory_kib()
        for cycle in range(cycles):
            session.open_web_tab()
            session.close_current_tab()
            if (cycle + 1) % 25 == 0:
                log("tab cycles: %d done" % (cycle + 1))
        # Renderers of closed tabs take a moment to end.
        after = session.memory_kib(timeout=20.0)
        log("memory: before the cycles %s KiB, after %s KiB" % (before, after))
    finally:
        session.close()

    def mib(kib):
        return kib / 1024.0

    per_tab = {k: (tabs_mem[k] - main_mem[k]) / tabs for k in ("pss", "uss")}
    growth = {k: after[k] - before[k] for k in ("pss", "uss")}
    # Judged on USS, which other programs on the machine cannot move; PSS shown beside it.
    ratio = growth["uss"] / per_tab["uss"] if per_tab["uss"] > 0 else float("inf")
    return [
        "memory: scribora %.1f MiB, bare window %.1f MiB, ratio %.2f (PSS of the process tree "
        "with the main page shown; USS %.1f MiB against %.1f MiB)"
        % (mib(main_mem["pss"]), mib(bare_mem["pss"]), main_mem["pss"] / bare_mem["pss"],
           mib(main_mem["uss"]), mib(bare_mem["uss"])),
        "web-tab: scribora %.1f MiB per extra web page tab, bare window %.1f MiB, ratio %.2f "
        "(PSS of the process tree, %d tabs; USS %.1f MiB per tab)"
        % (mib(per_tab["pss"]), mib(bare_mem["pss"]), per_tab["pss"] / bare_mem["pss"], tabs,
           mib(per_tab["uss"])),
        "tab-cycles: growth %.1f MiB after %d web page tabs opened and closed, one page %.1f "
        "MiB, ratio %.2f (goal <= 1x, %s; USS of the process tree, PSS growth %.1f MiB)"
        % (mib(growth["uss"]), cycles, mib(per_tab["uss"]), ratio,
           "met" if ratio <= 1 else "MISSED", mib(growth["pss"])),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", required=True, help="the Release tree's bin folder")
    parser.add_argument("--runs", type=int, default=7, help="start-ups of each program")
    parser.add_argument("--hold-ms", type=int, default=5000,
                        help="how long the main window must keep its id after painting")
    parser.add_argument("--tabs", type=int, default=5, help="web tabs open for the per-tab cost")
    parser.add_argument("--cycles", type=int, default=100, help="web tabs opened and closed")
    parser.add_argument("--novel-folders", action="store_true",
                        help="also write each novel's folder (slow: every file is synced)")
    parser.add_argument("--skip-memory", action="store_true")
    args = parser.parse_args()

    server = PageServer()
    display = Xvfb()
    home = make_program_folder(args.bin, server, args.novel_folders)
    try:
        env = program_env(display.display, home)
        XDOTOOL_ENV["DISPLAY"] = display.display
        lines = time_startup(args.bin, env, home, args.runs, args.hold_ms)
        if not args.skip_memory:
            lines += measure_memory(args.bin, env, home, server, args.tabs, args.cycles)
    finally:
        display.close()
        server.close()
        shutil.rmtree(home, ignore_errors=True)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
