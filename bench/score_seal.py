#!/usr/bin/env python3
"""Scores voidpin-mark --seal on the leak benches: each leaking variant is copied, sealed, and
checked again.

  sealed   the map's own check finds the sealed copy sealed (what still leaks is only an
           entity standing outside, which no brush mends)
  near     every brush added lies within 64 units of a true hole's box
  kept     the copy starts with every byte of the map as it was: lines are only added
  brushes  how many brushes the seals took, against the holes
  untouched  real-maps' sealed maps: --seal says sealed and leaves them byte for byte

    score_seal.py MARK [--check] [--misses] [--sets=A,B] [--keep=FOLDER]

--keep leaves the sealed copies in FOLDER (one folder a set and case), for a compiler to
judge. --check exits 1 when a figure falls below the one reached (LEAST).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import bench_data
from score_leak_check import jobs_of

NEAR = 64
SETS = ("leak-bench", "leak-bench-q2q3", "leak-bench-sealers", "leak-bench-real",
        "leak-bench-multi", "leak-bench-outside", "real-maps")
LEAST = {"sealed": 0.95, "near": 0.95, "kept": 1.0, "untouched": 1.0}

POINT = re.compile(r"\(\s*([-0-9.eE+]+)\s+([-0-9.eE+]+)\s+([-0-9.eE+]+)\s*\)")


def shader_folder(map_path):
    beside = os.path.join(os.path.dirname(os.path.dirname(map_path)), "scripts")
    return beside if os.path.isdir(beside) else None


def added_brushes(text):
    """The boxes round the brushes of the seal's func_group at the map's end."""
    start = text.rfind('"classname" "func_group"')
    if start < 0:
        return []
    boxes, points = [], []
    for line in text[start:].splitlines()[1:]:
        found = POINT.findall(line)
        if found:
            points += [[float(n) for n in p] for p in found]
        elif line.strip() == "}" and points:
            boxes.append({"min": [min(p[i] for p in points) for i in range(3)],
                          "max": [max(p[i] for p in points) for i in range(3)]})
            points = []
    return boxes


def apart(a, b):
    """How far apart two boxes are: 0 when they meet."""
    gaps = [max(0.0, a["min"][i] - b["max"][i], b["min"][i] - a["max"][i]) for i in range(3)]
    return sum(g * g for g in gaps) ** 0.5


def seal_one(mark, job, scratch, keep):
    set_name, case, game, path, boxes, leaks = job[:6]
    folder = os.path.join(keep or scratch, set_name, case.replace("/", "_"))
    os.makedirs(folder, exist_ok=True)
    copy = os.path.join(folder, os.path.basename(path))
    shutil.copyfile(path, copy)
    with open(path, "rb") as file:
        before = file.read()
    extra = ["--game", game]
    shaders = shader_folder(path)
    if game == "quake3" and shaders:
        extra += ["--shaders", shaders]
    run = subprocess.run([mark, "--seal"] + extra + [copy], capture_output=True, text=True)
    with open(copy, "rb") as file:
        after = file.read()
    result = {"set": set_name, "case": case, "game": game, "leaks": leaks, "boxes": boxes,
              "status": run.returncode, "said": (run.stdout + run.stderr).strip()}
    result["kept"] = after.startswith(before)
    result["changed"] = after != before
    check = subprocess.run([mark, "--check"] + extra + [copy], capture_output=True, text=True)
    holes_left = [l for l in check.stdout.split("\n")[1:] if l.strip() and "outside" not in l]
    result["sealed"] = check.returncode == 0 or (check.returncode == 3 and not holes_left)
    brushes = added_brushes(after[len(before):].decode("latin-1")) if result["changed"] else []
    result["brushes"] = len(brushes)
    result["near"] = bool(boxes) and all(min(apart(b, t) for t in boxes) <= NEAR for b in brushes)
    return result


def main():
    mark = sys.argv[1]
    options = sys.argv[2:]
    sets = SETS
    keep = None
    for option in options:
        if option.startswith("--sets="):
            sets = tuple(option[len("--sets="):].split(","))
        if option.startswith("--keep="):
            keep = os.path.abspath(option[len("--keep="):])
    jobs = []
    for name in sets:
        jobs += list(jobs_of(name, bench_data.set_folder(name)))
    with tempfile.TemporaryDirectory() as scratch:
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = list(pool.map(lambda job: seal_one(mark, job, scratch, keep), jobs))

    failed = False
    by = {}
    for r in results:
        if r["set"] == "real-maps" and not r["leaks"]:
            key = ("untouched", "real-maps", r["game"])
            ok = r["status"] == 0 and not r["changed"]
            by.setdefault(key, []).append(ok)
            if not ok and "--misses" in options:
                print(f"  not untouched: {r['case']} status {r['status']}: {r['said'][:200]}")
            continue
        if r["set"] == "real-maps":
            continue  # leaking as published: no true hole to measure against
        outside = r["set"] == "leak-bench-outside"
        for figure in ("sealed", "kept") + (() if outside else ("near",)):
            ok = r[figure]
            by.setdefault((figure, r["set"], r["game"]), []).append(ok)
            if not ok and "--misses" in options:
                print(f"  {figure} missed: {r['set']} {r['case']} ({r['game']}) status "
                      f"{r['status']}: {r['said'][:300]}")
        if not outside:
            by.setdefault(("brushes", r["set"], r["game"]), []).append(
                (r["brushes"], len(r["boxes"] or [])))
    totals = {}
    for key in sorted(by):
        figure, set_name, game = key
        values = by[key]
        if figure == "brushes":
            print(f"{figure:9} {set_name:20} {game:9} {sum(v[0] for v in values)} brushes for "
                  f"{sum(v[1] for v in values)} holes")
            continue
        print(f"{figure:9} {set_name:20} {game:9} {sum(values)}/{len(values)}")
        totals.setdefault((figure, game), []).extend(values)
    # The floors hold for each game over all the sets: a set's dozen maps alone is too few.
    for (figure, game), values in sorted(totals.items()):
        share = sum(values) / len(values)
        print(f"{figure:9} {'all sets':20} {game:9} {sum(values)}/{len(values)} ({share:.1%})")
        if share < LEAST[figure]:
            failed = True
    if failed and "--check" in options:
        print("score_seal: a figure fell below the one reached")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
