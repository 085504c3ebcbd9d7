#!/usr/bin/env python3
"""The leak benches' maps and traces, kept in the project one archive a set
(bench/data/<set>/<set>.tar.xz) and unpacked under build/ when a bench or a test reads them.

    python3 bench/bench_data.py [--into FOLDER] SET...

unpacks each set and prints its folder, one a line. From the bench's Python scripts:

    import bench_data
    folder = bench_data.set_folder("real-maps")          # .../build/bench-data/real-maps

set_folder() unpacks a set the first time it is asked for and again whenever its archive
changes (the archive's SHA-256 is kept beside the unpacked folder), so what is read is always
what the archive holds. Sets are unpacked into VOIDPIN_BENCH_DATA, or build/bench-data in the
project; the build's tests use their build folder's bench-data.
"""
import fcntl
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

PROJECT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ARCHIVES = os.path.join(PROJECT, "bench", "data")

SETS = ("leak-bench", "leak-bench-q2q3", "leak-bench-sealers", "leak-bench-real", "real-maps",
        "leak-bench-multi", "leak-bench-outside", "ericw-testmaps")


def archive_path(name):
    return os.path.join(ARCHIVES, name, name + ".tar.xz")


def unpack_folder():
    return os.environ.get("VOIDPIN_BENCH_DATA") or os.path.join(PROJECT, "build", "bench-data")


def _digest(path):
    sha = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            sha.update(block)
    return sha.hexdigest()


def set_folder(name, into=None):
    """The folder of the set, unpacked from its archive unless what is there came from it."""
    archive = archive_path(name)
    if name not in SETS or not os.path.isfile(archive):
        raise FileNotFoundError(f"no bench set named {name} (looked for {archive})")
    into = os.path.abspath(into or unpack_folder())
    os.makedirs(into, exist_ok=True)
    folder = os.path.join(into, name)
    stamp = folder + ".sha256"
    digest = _digest(archive)
    # Tests that run side by side may ask for the same set: one unpacks, the others wait.
    with open(os.path.join(into, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isdir(folder) and os.path.isfile(stamp):
            with open(stamp) as file:
                if file.read().strip() == digest:
                    return folder
        if os.path.exists(stamp):
            os.remove(stamp)
        # Unpacked aside and moved in whole, so a folder is never left half written.
        staging = tempfile.mkdtemp(prefix="." + name + ".", dir=into)
        try:
            subprocess.run(["tar", "-xJf", archive, "-C", staging], check=True)
            if os.path.exists(folder):
                shutil.rmtree(folder)
            os.rename(os.path.join(staging, name), folder)
        finally:
            shutil.rmtree(staging, ignore_errors=True)
        with open(stamp, "w") as file:
            file.write(digest + "\n")
    return folder


def main():
    arguments = sys.argv[1:]
    into = None
    if arguments[:1] == ["--into"] and len(arguments) >= 2:
        into, arguments = arguments[1], arguments[2:]
    if not arguments or any(a.startswith("-") for a in arguments):
        sys.exit("usage: bench_data.py [--into FOLDER] SET...   (sets: " + ", ".join(SETS) + ")")
    try:
        for name in arguments:
            print(set_folder(name, into))
    except (FileNotFoundError, subprocess.CalledProcessError) as error:
        sys.exit(f"bench_data: {error}")


if __name__ == "__main__":
    main()
