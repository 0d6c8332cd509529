#!/usr/bin/env python3
"""Installs a built Scribora into a per-user installation folder.

    install.py <build folder> <installation folder> [--cmake <cmake>]

Copies the program with `cmake --install`, then writes what the uninstaller reads and removes:
install.log in the installation folder (one "[FILE] \\path" line per installed file), the desktop
entries in the desktop folder and in the menu, and the uninstall entry in the key store. A run
over an existing installation updates it: the writer's library (xsdata/) and the settings under
data/ are left as they are, and other keys in the key store keep their bytes.
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile

PRODUCT = "Scribora"
VERSION = "1.0.0"
ENTRY_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
CODEC = "gb18030"


def write_whole(path, data, mode=0o644):
    """Writes a file whole: a temporary file in the same folder, flushed, renamed over the old."""
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    if os.path.exists(path):
        mode = os.stat(path).st_mode & 0o7777
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=".install-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temporary, mode)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def xdg_folder(variable, fallback):
    value = os.environ.get(variable, "")
    # The base directory specification ignores relative values.
    return value if os.path.isabs(value) else os.path.join(os.path.expanduser("~"), fallback)


def desktop_folder():
    """The desktop folder as user-dirs.dirs names it, else ~/Desktop (as Qt finds it)."""
    home = os.path.expanduser("~")
    dirs = os.path.join(xdg_folder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs")
    try:
        with open(dirs, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if not line.startswith("XDG_DESKTOP_DIR="):
                    continue
                value = line.split("=", 1)[1].strip().strip('"')
                if value.startswith("$HOME"):
                    value = home + value[len("$HOME"):]
                if os.path.isabs(value):
                    return value
    except OSError:
        pass
    return os.path.join(home, "Desktop")


def installed_files(manifest, prefix):
    """Paths relative to prefix of the files that cmake --install listed, in order, once each."""
    files = []
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            path = os.path.normpath(line.rstrip("\n"))
            if not path:
                continue
            relative = os.path.relpath(path, prefix)
            if relative.startswith("..") or relative in files or relative == "install.log":
                continue
            files.append(relative)
    return files


def install_log(files):
    lines = ("[FILE] \\" + path.replace("/", "\\") + "\r\n" for path in files)
    return "".join(lines).encode(CODEC)


def desktop_string(value):
    """A value of a desktop entry's string type."""
    return (value.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")
            .replace("\r", "\\r"))


def desktop_exec(program):
    """The Exec value that starts program, quoted as the desktop entry format wants."""
    quoted = program
    if any(c in program for c in " \t\"'\\><~|&;$*?#()`"):
        escaped = "".join("\\" + c if c in "\"`$\\" else c for c in program)
        quoted = '"' + escaped + '"'
    return desktop_string(quoted.replace("%", "%%"))


def desktop_entry(name, program, icon, folder, extra=""):
    return ("[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.0\n"
            f"Name={desktop_string(name)}\n"
            f"Exec={desktop_exec(program)}\n"
            f"Path={desktop_string(folder)}\n"
            f"Icon={desktop_string(icon)}\n"
            "Terminal=false\n"
            "Categories=Office;WordProcessor;\n"
            + extra).encode("utf-8")


def write_desktop_entries(prefix):
    icon = os.path.join(prefix, "scribora.png")
    program = os.path.join(prefix, "scribora")
    main = desktop_entry(PRODUCT, program, icon, prefix,
                         "GenericName=Serial fiction writer\n"
                         "GenericName[zh_CN]=连载小说写作\n"
                         "Comment[zh_CN]=管理和编写连载小说\n"
                         "StartupWMClass=scribora\n")
    uninstall = desktop_entry("卸载 " + PRODUCT, os.path.join(prefix, "uninstall"), icon, prefix,
                              "StartupWMClass=uninstall\n")
    menu = os.path.join(xdg_folder("XDG_DATA_HOME", ".local/share"), "applications", PRODUCT)
    written = [os.path.join(menu, PRODUCT + ".desktop"), os.path.join(menu, "卸载.desktop")]
    write_whole(written[0], main)
    write_whole(written[1], uninstall)
    # A desktop folder the user does without is not made for one icon.
    desktop = desktop_folder()
    if os.path.isdir(desktop):
        written.append(os.path.join(desktop, PRODUCT + ".desktop"))
        # File managers start desktop icons only from executable entries.
        write_whole(written[-1], main, 0o755)
    return written


def section_path(line):
    text = line.decode(CODEC, errors="replace").strip()
    if len(text) >= 2 and text.startswith("[") and text.endswith("]"):
        return text[1:-1]
    return None


def ascii_lower(text):
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)


def write_uninstall_entry(prefix):
    """Sets the uninstall entry in the key store, keeping every other key as it was."""
    store = os.path.join(xdg_folder("XDG_CONFIG_HOME", ".config"), "scribora", "registry",
                         "HKEY_LOCAL_MACHINE.ini")
    lines = []
    if os.path.exists(store):
        with open(store, "rb") as f:
            lines = f.read().replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")
        if lines and lines[-1] == b"":
            lines.pop()
    kept = []
    in_entry = False
    for line in lines:
        path = section_path(line)
        if path is not None:
            in_entry = ascii_lower(path) == ascii_lower(ENTRY_KEY)
        if not in_entry:
            kept.append(line)
    values = [
        ("DisplayName", PRODUCT),
        ("DisplayVersion", VERSION),
        ("Publisher", "Scribora 工作室"),
        ("InstallLocation", prefix),
        ("DisplayIcon", os.path.join(prefix, "scribora.png")),
        ("UninstallString", os.path.join(prefix, "uninstall")),
    ]
    kept.append(("[" + ENTRY_KEY + "]").encode(CODEC))
    kept.extend((name + "=" + value).encode(CODEC) for name, value in values)
    write_whole(store, b"".join(line + b"\r\n" for line in kept))
    return store


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("prefix")
    parser.add_argument("--cmake", default="cmake")
    args = parser.parse_args()

    prefix = os.path.realpath(os.path.abspath(os.path.expanduser(args.prefix)))
    if any(ord(c) < 0x20 for c in prefix):
        sys.exit("The installation folder's name holds control characters: " + repr(prefix))
    # The paths go into GB18030 files that the uninstaller reads.
    prefix.encode(CODEC)
    build = os.path.abspath(args.build)

    subprocess.run([args.cmake, "--install", build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    files = installed_files(os.path.join(build, "install_manifest.txt"), prefix)
    write_whole(os.path.join(prefix, "install.log"), install_log(files))
    entries = write_desktop_entries(prefix)
    store = write_uninstall_entry(prefix)
    print("Installed %d files into %s" % (len(files), shlex.quote(prefix)))
    for entry in entries:
        print("Desktop entry: " + entry)
    print("Uninstall entry: " + store)


if __name__ == "__main__":
    main()
