#!/usr/bin/env python3
"""Scores voidpin-mark --check, the map's own leak check, on the leak benches:

  verdict  leaks or sealed, against the compiler's: every leaking variant of the one-hole
           sets and of leak-bench-outside (all leak) and every map of real-maps (VERDICTS.tsv)
  holes    on the one-hole variants: the true hole listed first, listed at all, and how many
           variants list other holes too; a listed hole is the true one when its centre lies
           in the truth box grown by 16 units on every side; on leak-bench-outside, the entity
           that stands outside listed first, by game
  multi    leak-bench-multi: how many of the variants' holes are listed
  compilers ericw-testmaps: each compiler's verdict on ericw-tools' test maps, with
           --compiler ericw-tools for ericw-tools' and the Quake 2 default for q2tools'
  time     the slowest check, and the median map's check against its compiler's own run as a
           ratio (real-maps' VERDICTS.tsv gives the compile's seconds)

    score_leak_check.py MARK [--check] [--misses] [--serial] [--sets=A,B]

--check exits 1 when a figure falls below the one reached (LEAST below). The sets are the
project's (bench/data/): maps whose licence is unknown are not in them.
"""
import json
import os
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import bench_data

GROWN = 16
# leak-bench-outside's "hole" is the box round the entity that stands outside: its place is
# to be listed first.
ONE_HOLE_SETS = ("leak-bench", "leak-bench-q2q3", "leak-bench-sealers", "leak-bench-real",
                 "leak-bench-outside")
SETS = ONE_HOLE_SETS + ("real-maps", "leak-bench-multi", "ericw-testmaps")
GAME_OF_FOLDER = {"quake": "quake", "hl": "halflife", "q2": "quake2", "q3": "quake3"}
GAME_OF_KIND = {"real_quake1": "quake", "real_halflife": "halflife", "real_quake2": "quake2",
                "real_quake3": "quake3", "quake1": "quake", "halflife": "halflife",
                "quake2": "quake2", "quake3": "quake3"}

# The figures reached, as shares: the verdict on every map; the holes as found so far.
LEAST = {
    "verdict": 1.0,
    "first": {"leak-bench": 46 / 48, "leak-bench-q2q3": 60 / 60, "leak-bench-sealers": 44 / 48,
              "leak-bench-real": 57 / 58, "leak-bench-outside": 71 / 72},
    "multi": 0.94,
    # ericw-tools' test maps: a door's origin brush that ericw-tools knows only by its contents
    # bit, and a world with no brush, which q2tools floods nothing in.
    "compilers": {"quake2 by ericw-tools": 79 / 80, "quake2 by q2tools": 68 / 69,
                  "quake by ericw-tools": 1.0},
}


def check(mark, game, map_path, compiler=None):
    start = time.monotonic()
    command = [mark, "--check", "--game", game, map_path]
    if compiler:
        command[2:2] = ["--compiler", compiler]
    run = subprocess.run(command, capture_output=True, text=True)
    seconds = time.monotonic() - start
    if run.returncode not in (0, 3):
        return {"error": run.stderr.strip(), "seconds": seconds}
    lines = run.stdout.split("\n")
    holes = []
    # Each line after the verdict starts with its place: a hole's centre, or where an entity
    # standing outside stands.
    for line in lines[1:]:
        words = line.split()
        if len(words) >= 3:
            holes.append([float(n) for n in words[:3]])
    return {"leaks": run.returncode == 3, "holes": holes, "seconds": seconds}


def inside(point, box):
    return all(box["min"][i] - GROWN <= point[i] <= box["max"][i] + GROWN for i in range(3))


def jobs_of(name, folder):
    """(set, case, game, map, truth boxes or None, the compiler's verdict, compile seconds)"""
    cases = os.path.join(folder, "cases")
    if name == "ericw-testmaps":
        with open(os.path.join(folder, "VERDICTS.tsv")) as table:
            rows = [line.rstrip("\n").split("\t") for line in table][1:]
        for path, game, ericw, q2tools in rows:
            full = os.path.join(folder, path)
            yield (name + ":" + game + " by ericw-tools", path, game, full, None,
                   ericw == "leaks", None, "ericw-tools")
            if game == "quake2" and q2tools != "-":
                yield (name + ":quake2 by q2tools", path, game, full, None, q2tools == "leaks",
                       None, None)
        return
    if name == "real-maps":
        with open(os.path.join(folder, "VERDICTS.tsv")) as table:
            rows = [line.rstrip("\n").split("\t") for line in table][1:]
        for row in rows:
            path = os.path.join(folder, row[0])
            if os.path.isfile(path):
                yield (name, row[0], GAME_OF_KIND[row[1]], path, None, row[2] == "leaks",
                       float(row[3]), None)
        return
    with open(os.path.join(folder, "truth.json")) as file:
        truth = json.load(file)
    for case_id, case in sorted(truth.items()):
        boxes = case.get("holes") or [case["hole"]]
        if "kind" in case and case["kind"] in GAME_OF_KIND:
            path = os.path.join(cases, case_id, case_id + ".map")
            if os.path.isfile(path):
                yield (name, case_id, GAME_OF_KIND[case["kind"]], path, boxes, True, None, None)
            continue
        for sub, game in GAME_OF_FOLDER.items():
            path = os.path.join(cases, case_id, sub, case_id + ".map")
            if os.path.isfile(path):
                yield (name, case_id + "/" + sub, game, path, boxes, True, None, None)


def main():
    arguments = sys.argv[1:]
    if not arguments or arguments[0].startswith("-"):
        sys.exit(__doc__)
    mark = arguments[0]
    options = set(a for a in arguments[1:] if not a.startswith("--sets="))
    chosen = SETS
    for a in arguments[1:]:
        if a.startswith("--sets="):
            chosen = tuple(a[len("--sets="):].split(","))
    jobs = []
    for name in chosen:
        folder = bench_data.set_folder(name)
        jobs.extend(jobs_of(name, folder))
    workers = 1 if "--serial" in options else os.cpu_count() or 2
    with ThreadPoolExecutor(workers) as pool:
        results = list(pool.map(lambda job: check(mark, job[2], job[3], job[7]), jobs))

    failed = False
    tally = {}
    misses = []
    ratios = []
    slowest = (0.0, "")
    for job, result in zip(jobs, results):
        name, case, game, path, boxes, leaks, compile_seconds, _ = job
        row = tally.setdefault(name, {"maps": 0, "verdict": 0, "first": 0, "listed": 0,
                                      "others": 0, "holes": 0, "found": 0})
        row["maps"] += 1
        slowest = max(slowest, (result["seconds"], name + "/" + case))
        if "error" in result:
            misses.append(f"{name} {case} ({game}): {result['error']}")
            continue
        if compile_seconds:
            ratios.append(compile_seconds / max(result["seconds"], 1e-3))
        if result["leaks"] == leaks:
            row["verdict"] += 1
        else:
            misses.append(f"{name} {case} ({game}): verdict {'leaks' if result['leaks'] else 'sealed'}")
        if boxes is None:
            continue
        holes = result["holes"]
        if name == "leak-bench-multi":
            for box in boxes:
                row["holes"] += 1
                if any(inside(h, box) for h in holes):
                    row["found"] += 1
                else:
                    misses.append(f"{name} {case} ({game}): hole {box} not listed")
            continue
        first = bool(holes) and inside(holes[0], boxes[0])
        row["first"] += first
        by_game = row.setdefault("games", {}).setdefault(game, [0, 0])
        by_game[0] += first
        by_game[1] += 1
        row["listed"] += any(inside(h, boxes[0]) for h in holes)
        row["others"] += sum(1 for h in holes if not inside(h, boxes[0])) > 0
        if not first:
            misses.append(f"{name} {case} ({game}): first hole {holes[:1]} not in {boxes[0]}")

    shown = [n for n in chosen if n != "ericw-testmaps"]
    if "ericw-testmaps" in chosen:
        shown += sorted(n for n in tally if n.startswith("ericw-testmaps:"))
    for name in shown:
        row = tally.get(name)
        if not row:
            continue
        line = f"{name}: verdict {row['verdict']}/{row['maps']}"
        if name in ONE_HOLE_SETS:
            line += (f", true hole first {row['first']}/{row['maps']}, listed "
                     f"{row['listed']}/{row['maps']}, other holes listed in {row['others']}")
            least = LEAST["first"].get(name, 0)
            if row["first"] < least * row["maps"] - 1e-9:
                failed = True
                line += f"  (below {least:.0%})"
        if name == "leak-bench-outside":
            line += " (" + ", ".join(f"{g} {f}/{n}" for g, (f, n) in sorted(row["games"].items())) + ")"
        if name == "leak-bench-multi":
            line += f", holes found {row['found']}/{row['holes']}"
            if row["found"] < LEAST["multi"] * row["holes"]:
                failed = True
                line += f"  (below {LEAST['multi']:.0%})"
        least_verdict = LEAST["compilers"].get(name.partition(":")[2], LEAST["verdict"])
        if row["verdict"] < least_verdict * row["maps"] - 1e-9:
            failed = True
            line += f"  (below {least_verdict:.0%})"
        print(line)
    if ratios:
        print(f"the median real map checked {statistics.median(ratios):.0f} times as fast as "
              f"its compiler reached its verdict (slowest ratio {min(ratios):.1f})")
    print(f"slowest check: {slowest[0]:.2f} s ({slowest[1]})")
    if "--misses" in options:
        for miss in misses:
            print("  miss: " + miss)
    if "--check" in options and failed:
        print("leak check: below the figures reached", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
