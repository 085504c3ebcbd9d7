#!/usr/bin/env python3
"""Makes bench/data/<set>/<set>.tar.xz from a leak bench set as it was handed to the project.

The archive holds the set's files byte for byte, except the maps whose licence the set's
SOURCES.tsv gives as "unknown": those stay out of the project, and with them their traces,
the cases made from them (their folders and their members of truth.json) and their rows in
SOURCES.tsv and VERDICTS.tsv. The set's README then ends with a note of what was left out.

The same set gives the same bytes every time (names sorted, owner, times and modes fixed,
xz on one thread), so remaking an archive that did not change leaves git nothing to store.

    python3 bench/data/pack_set.py SET_FOLDER [OUT_FOLDER]

OUT_FOLDER defaults to bench/data/<set>/.
"""
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))


def unknown_licence_files(folder):
    """The "file" column of every SOURCES.tsv row whose licence is unknown."""
    sources = os.path.join(folder, "SOURCES.tsv")
    if not os.path.exists(sources):
        return set()
    with open(sources, newline="") as table:
        return {row["file"] for row in csv.DictReader(table, delimiter="\t")
                if row["licence"].startswith("unknown")}


def left_out_cases(folder, maps):
    """Members of truth.json made from a left-out map."""
    truth_path = os.path.join(folder, "truth.json")
    if not os.path.exists(truth_path):
        return set()
    with open(truth_path) as file:
        truth = json.load(file)
    return {case for case, facts in truth.items() if facts.get("source") in maps}


def left_out_files(folder, maps):
    """A left-out map and the traces its compile wrote beside it (same name, .pts or .lin)."""
    stems = {os.path.splitext(m)[0] for m in maps}
    out = set()
    for root, _, names in os.walk(folder):
        for name in names:
            relative = os.path.relpath(os.path.join(root, name), folder)
            stem, extension = os.path.splitext(relative)
            if relative in maps or (stem in stems and extension in (".pts", ".lin")):
                out.add(relative)
    return out


def filter_table(path, maps):
    """Drops the rows of a tab-separated table whose "file" column names a left-out map."""
    with open(path, newline="") as file:
        lines = file.read().splitlines(keepends=True)
    header = lines[0].rstrip("\r\n").split("\t")
    column = header.index("file")
    kept = [lines[0]] + [line for line in lines[1:]
                         if line.rstrip("\r\n").split("\t")[column] not in maps]
    with open(path, "w", newline="") as file:
        file.writelines(kept)


def note_left_out(readme, maps, cases):
    lines = ["", "## In this copy", ""]
    lines += textwrap.wrap("These maps state no licence (\"unknown\" in SOURCES.tsv), so they "
                           "stay out of this copy, with the traces their compiles wrote and "
                           "their rows in the tables:", width=96)
    lines.append("")
    lines += [f"- `{m}`" for m in sorted(maps)]
    if cases:
        lines += ["", "and so do the variants made from them:", ""]
        lines += [f"- `{c}`" for c in sorted(cases)]
    lines.append("")
    with open(readme, "a") as file:
        file.write("\n".join(lines))


def stage(source, staging):
    """Copies the set into staging without what stays out; returns (maps, cases) left out."""
    maps = unknown_licence_files(source)
    cases = left_out_cases(source, maps)
    files = left_out_files(source, maps)
    name = os.path.basename(os.path.normpath(source))
    target = os.path.join(staging, name)

    def ignore(directory, names):
        relative = os.path.relpath(directory, source)
        skipped = []
        for entry in names:
            path = os.path.normpath(os.path.join(relative, entry))
            if path in files or (relative == "cases" and entry in cases):
                skipped.append(entry)
        return skipped

    shutil.copytree(source, target, ignore=ignore)
    os.chmod(target, 0o755)
    for root, directories, names in os.walk(target):
        for entry in directories:
            os.chmod(os.path.join(root, entry), 0o755)
        for entry in names:
            os.chmod(os.path.join(root, entry), 0o644)
    if maps:
        for table in ("SOURCES.tsv", "VERDICTS.tsv"):
            if os.path.exists(os.path.join(target, table)):
                filter_table(os.path.join(target, table), maps)
        if cases:
            truth_path = os.path.join(target, "truth.json")
            with open(truth_path) as file:
                truth = json.load(file)
            for case in cases:
                del truth[case]
            with open(truth_path, "w") as file:
                file.write(json.dumps(truth, indent=1, sort_keys=True))
        note_left_out(os.path.join(target, "README.md"), maps, cases)
    return name, maps, cases


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    source = sys.argv[1]
    with tempfile.TemporaryDirectory() as staging:
        name, maps, cases = stage(source, staging)
        out_folder = sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, name)
        os.makedirs(out_folder, exist_ok=True)
        archive = os.path.join(out_folder, name + ".tar.xz")
        tar = subprocess.run(
            ["tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner",
             "--mtime=@0", "--format=gnu", "-C", staging, "-cf", "-", name],
            check=True, stdout=subprocess.PIPE).stdout
        packed = subprocess.run(["xz", "-9e", "-T1", "-c"], input=tar, check=True,
                                stdout=subprocess.PIPE).stdout
        with open(archive, "wb") as file:
            file.write(packed)
    print(f"{archive}: {len(packed)} bytes")
    for m in sorted(maps):
        print(f"  left out (licence unknown): {m}")
    for c in sorted(cases):
        print(f"  left out (made from such a map): {c}")


if __name__ == "__main__":
    main()
