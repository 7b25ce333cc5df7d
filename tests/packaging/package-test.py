#!/usr/bin/env python3
"""The Debian package as a user gets it: built by scripts/package, unpacked with dpkg-deb.

    package-test.py build    SOURCE BUILD WORK      pack BUILD, unpack the package into WORK/root
    package-test.py layout   WORK BUILD             the program folder holds the six files
    package-test.py version  WORK VERSION           the programs and the database tool print the version
    package-test.py desktop  WORK                   menu entry, icons and metainfo pass the checks
    package-test.py depends  WORK                   Depends names the libraries the programs use
    package-test.py readonly WORK                   the updater in a read-only folder only starts Orvane
    package-test.py clean    WORK

Each step prints what it saw and exits non-zero at the first mismatch.
"""

import ctypes
import hashlib
import os
import pwd
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PROGRAM_FOLDER = "opt/orvane-accounting/bin"
PROGRAM_FILES = ["Orvane", "Orvane Accounting.ini.example", "Statements.xlsx", "Trial Balance.xlsx",
                 "Updater", "orvane-database", "orvane-publish"]
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]


def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)


def expect(what, seen, wanted):
    print(f"{what}: {seen!r}")
    if seen != wanted:
        fail(f"{what}: expected {wanted!r}")


def run(command, **kwargs):
    print("$ " + " ".join(str(c) for c in command))
    return subprocess.run(command, check=True, text=True, capture_output=True, **kwargs).stdout


def package_of(work):
    found = sorted((work / "out").glob("*.deb"))
    if len(found) != 1:
        fail(f"expected one package in {work / 'out'}, found {[p.name for p in found]}")
    return found[0]


def build(source, build_dir, work):
    clean(work)
    (work / "out").mkdir(parents=True)
    printed = run([str(source / "scripts/package"), str(build_dir), str(work / "out")])
    package = package_of(work)
    expect("package named last", printed.strip().splitlines()[-1], str(package))
    run(["dpkg-deb", "-x", str(package), str(work / "root")])


def layout(work, build_dir):
    folder = work / "root" / PROGRAM_FOLDER
    expect("program folder", sorted(p.name for p in folder.iterdir()), PROGRAM_FILES)
    for name in ["Orvane", "Updater", "orvane-database", "orvane-publish"]:
        if not os.access(folder / name, os.X_OK):
            fail(f"{name} is not executable")
    # Everything of the package lives in the program folder or under /usr/share.
    top = sorted(str(p.relative_to(work / "root")) for p in (work / "root").glob("*/*"))
    expect("top folders", top, ["opt/orvane-accounting", "usr/share"])

    # A plain install lays out the same program folder, and nothing else, wherever it is put.
    prefix = work / "plain install"
    run(["cmake", "--install", str(build_dir), "--prefix", str(prefix)])
    installed = sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*"))
    expect("cmake --install", installed, ["bin"] + ["bin/" + name for name in PROGRAM_FILES])


def version(work, project_version):
    # No display at all: a program that built its application object or a window would fail.
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    folder = work / "root" / PROGRAM_FOLDER
    for name in ["Orvane", "Updater", "orvane-database"]:
        printed = run([str(folder / name), "--version"], env=env, timeout=60)
        expect(f"{name} --version", printed, f"{name} {project_version}\n")
    expect("package version", run(["dpkg-deb", "-f", str(package_of(work)), "Version"]).strip(),
           project_version)
    expect("package file", package_of(work).name,
           f"orvane-accounting_{project_version}_amd64.deb")


def desktop(work):
    share = work / "root" / "usr/share"
    entry = share / "applications/orvane-accounting.desktop"
    run(["desktop-file-validate", str(entry)])
    fields = dict(line.split("=", 1) for line in entry.read_text().splitlines() if "=" in line)
    expect("Name", fields.get("Name"), "Orvane Accounting")
    expect("Categories", fields.get("Categories"), "Office;Finance;")
    expect("Exec", fields.get("Exec"), "/" + PROGRAM_FOLDER + "/Updater")
    expect("Icon", fields.get("Icon"), "orvane-accounting")
    icons = share / "icons/hicolor"
    svg = icons / "scalable/apps/orvane-accounting.svg"
    if not svg.read_text().lstrip().startswith("<?xml") or "<svg" not in svg.read_text():
        fail(f"{svg} is not an SVG image")
    for size in ICON_SIZES:
        png = (icons / f"{size}x{size}/apps/orvane-accounting.png").read_bytes()
        width, height = int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")
        expect(f"PNG {size}", (png[:8], width, height), (b"\x89PNG\r\n\x1a\n", size, size))
    metainfo = list((share / "metainfo").glob("*.metainfo.xml"))
    expect("metainfo files", len(metainfo), 1)
    print(run(["appstreamcli", "validate", "--no-net", str(metainfo[0])]))
    launchable = re.search(r'<launchable type="desktop-id">([^<]+)</launchable>',
                           metainfo[0].read_text())
    expect("metainfo launches", launchable and launchable.group(1), entry.name)


def depends(work):
    text = run(["dpkg-deb", "-f", str(package_of(work)), "Depends"]).strip()
    print("Depends: " + text)
    names = [part.strip().split()[0] for alternative in text.split(",")
             for part in alternative.split("|")]
    for library, pattern in [("Qt Widgets", r"libqt6widgets6"), ("Qt Core", r"libqt6core6"),
                             ("Qt platform plugins", r"qt6-qpa-plugins"),
                             ("MariaDB client", r"libmariadb3"),
                             ("OpenSSL", r"libssl3"), ("libcurl", r"libcurl4"),
                             ("libzip", r"libzip\d+"), ("pugixml", r"libpugixml\d+(v\d+)?"),
                             ("SQLite", r"libsqlite3-0"), ("PCRE2", r"libpcre2-16-0")]:
        matching = [n for n in names if re.fullmatch(pattern + r"(t64)?", n)]
        print(f"{library}: {matching}")
        if not matching:
            fail(f"Depends names no package for {library}")


def snapshot(root):
    """Every entry below root with its kind, mode, size, time and content."""
    seen = {}
    for path in sorted(root.rglob("*")):
        info = path.lstat()
        digest = hashlib.sha256(path.read_bytes()).hexdigest() if path.is_file() else ""
        seen[str(path.relative_to(root))] = (stat.filemode(info.st_mode), info.st_uid,
                                            info.st_size, info.st_mtime_ns, digest)
    return seen


def processes_running(executable):
    """Process ids whose executable is this file."""
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if os.readlink(entry / "exe") == str(executable):
                    found.append(int(entry.name))
            except OSError:
                pass
    return sorted(found)


def readonly(work):
    # A fresh unpacking, as the package manager leaves it: owned by root, not writable for the
    # user who runs it. Run as root, the test runs the updater as "nobody"; otherwise the
    # folder is made read-only for its owner.
    scratch = Path(tempfile.mkdtemp(prefix="orvane-readonly-"))
    as_root = os.geteuid() == 0
    user = pwd.getpwnam("nobody") if as_root else None
    try:
        os.chmod(scratch, 0o755)
        root = scratch / "root"
        run(["dpkg-deb", "-x", str(package_of(work)), str(root)])
        folder = root / PROGRAM_FOLDER
        # Settings that send a run which went on past the running marker into a message: an
        # unreachable database, no publisher's key.
        settings = folder / "Orvane Accounting.ini"
        settings.write_text("[Database]\nServer=/nonexistent/orvane-test.sock\n"
                            "Database=orvane\nUser_Name=orvane\nPassword=\nTlsMode=off\n"
                            "[Digest]\nShortPepperCore=abcd1234\nLongPepperCore=abcd efghij123\n"
                            "[Web]\nHelpSiteBaseAddress=https://help.invalid\n"
                            "BibleSiteBaseAddress=https://bible.invalid\n"
                            "[Updater]\nDownloadBaseAddress=https://downloads.invalid/online/\n"
                            "PublisherPublicKey=\n")
        os.chmod(settings, 0o644)
        home = scratch / "home"
        home.mkdir()
        if as_root:
            os.chown(home, user.pw_uid, user.pw_gid)
        else:
            folder.chmod(0o555)
        if os.access(folder, os.W_OK) and not as_root:
            fail(f"{folder} is still writable")
        before = snapshot(root)

        def become_user():
            if as_root:
                os.setgroups([])
                os.setgid(user.pw_gid)
                os.setuid(user.pw_uid)

        # Orvane is started detached; as a subreaper this process becomes its parent when the
        # updater ends, and can stop and reap it.
        PR_SET_CHILD_SUBREAPER = 36
        if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            fail("could not become a subreaper")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
               "QT_QPA_PLATFORM": "offscreen", "LC_ALL": "C.UTF-8"}
        # Output into a file, not a pipe: Orvane inherits it and keeps it open while it runs.
        output = scratch / "updater-output"
        try:
            with open(output, "w") as sink:
                updater = subprocess.run([str(folder / "Updater")], cwd=home, env=env,
                                         preexec_fn=become_user, stdout=sink, stderr=sink,
                                         timeout=60)
        except subprocess.TimeoutExpired:
            fail("Updater did not end: it went on past the folder it cannot write and waits "
                 f"at a message; output: {output.read_text()!r}")
        print(f"Updater ended with {updater.returncode}; output: {output.read_text()!r}")
        expect("Updater exit status", updater.returncode, 0)

        # The updater starts Orvane before it returns from the start, so whatever it started
        # is running now: Orvane waits at its message about the unreachable database.
        orvane_pids = processes_running(folder / "Orvane")
        expect("Orvane processes started", len(orvane_pids), 1)
        if as_root:
            expect("Orvane runs as", Path(f"/proc/{orvane_pids[0]}").stat().st_uid, user.pw_uid)
        stop(orvane_pids)

        after = snapshot(root)
        for name in ["ApplicationRunningFile.txt", "Local.db", "Downloaded"]:
            expect(f"{name} made", (folder / name).exists(), False)
        added = sorted(set(after) - set(before))
        changed = sorted(k for k in before if after.get(k) != before[k])
        expect("entries added to the unpacked package", added, [])
        expect("entries changed or removed", changed, [])
    finally:
        stop(processes_running(scratch / "root" / PROGRAM_FOLDER / "Orvane"))
        make_removable(scratch)
        shutil.rmtree(scratch, ignore_errors=True)


def stop(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            continue
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            # Not ours to reap: wait until it is gone.
            for _ in range(100):
                if not Path(f"/proc/{pid}").exists():
                    break
                time.sleep(0.1)


def make_removable(root):
    if root.exists():
        for path in [root, *root.rglob("*")]:
            if path.is_dir() and not path.is_symlink():
                path.chmod(0o755)


def clean(work):
    make_removable(work)
    shutil.rmtree(work, ignore_errors=True)


def main(argv):
    step, args = argv[1], argv[2:]
    if step == "build":
        build(Path(args[0]), Path(args[1]), Path(args[2]))
    elif step == "layout":
        layout(Path(args[0]), Path(args[1]))
    elif step == "version":
        version(Path(args[0]), args[1])
    elif step == "desktop":
        desktop(Path(args[0]))
    elif step == "depends":
        depends(Path(args[0]))
    elif step == "readonly":
        readonly(Path(args[0]))
    elif step == "clean":
        clean(Path(args[0]))
    else:
        fail(f"unknown step {step}")
    print(f"{step}: ok")


if __name__ == "__main__":
    main(sys.argv)
