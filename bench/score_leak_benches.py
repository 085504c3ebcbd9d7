#!/usr/bin/env python3
"""Scores voidpin-mark --locate on the leak benches, real compiler traces of maps whose hole is
known: a hit is a point inside the hole's box grown by 16 units on every side. On
leak-bench-outside the "hole" is a box of 8 units round the entity that stands outside. Prints hits per
set, game and trace beside the trace's first point, and the slowest answer. The sets are the
project's (bench/data/), unpacked under build/ by bench_data.py.

    score_leak_benches.py MARK [--check] [--misses] [--serial] [--sets=A,B] [--check-first]

--serial runs one answer at a time, for timings that mean something. --check-first also scores
the first place `--check --game G` lists for the same map (the answer with no trace), and
names each answer where the trace's answer misses and that place hits.
"""
import json
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import bench_data

GROWN = 16

# The fewest hits each set must keep under --check: the figures reached so far.
LEAST_HITS = {
    "leak-bench": 72,
    "leak-bench-q2q3": 60,
    "leak-bench-sealers": 60,
    "leak-bench-real": 80,
    "leak-bench-outside": 88,
}

# Box-room sets: each case holds one folder a compiler, the map beside its traces.
BOX_TRACES = {
    "quake": ("quake", "pts"),
    "hl-lin": ("hl", "lin"),
    "hl-pts": ("hl", "pts"),
    "q2": ("q2", "pts"),
    "q3": ("q3", "lin"),
}
GAME_OF_TRACE = {"quake": "quake", "hl-lin": "halflife", "hl-pts": "halflife", "q2": "quake2",
                 "q3": "quake3"}
GAME_OF_KIND = {"real_quake1": "quake", "real_halflife": "halflife", "real_quake2": "quake2",
                "real_quake3": "quake3"}


def answers_wanted(folder, name, truth):
    """(case id, game, trace name, trace path, map path) for every answer the set scores."""
    cases = os.path.join(folder, "cases")
    for case_id, case in sorted(truth.items()):
        if name in ("leak-bench-real", "leak-bench-outside"):
            for trace in case["traces"]:
                kind = trace.rsplit(".", 1)[1]
                yield (case_id, GAME_OF_KIND[case["kind"]], kind,
                       os.path.join(cases, case_id, trace),
                       os.path.join(cases, case_id, case_id + ".map"))
            continue
        for trace in case.get("traces", ["quake", "hl-lin", "hl-pts"]):
            folder, extension = BOX_TRACES[trace]
            yield (case_id, GAME_OF_TRACE[trace], trace,
                   os.path.join(cases, case_id, folder, case_id + "." + extension),
                   os.path.join(cases, case_id, folder, case_id + ".map"))


def first_point(trace_path):
    with open(trace_path) as trace:
        for line in trace:
            words = line.split()
            if len(words) >= 3:
                return [float(w) for w in words[:3]]
    return None


def hits(point, hole):
    return point is not None and all(
        hole["min"][a] - GROWN <= point[a] <= hole["max"][a] + GROWN for a in range(3))


def locate(mark, trace, map_path):
    start = time.monotonic()
    run = subprocess.run([mark, "--locate", trace, map_path], capture_output=True, text=True)
    seconds = time.monotonic() - start
    if run.returncode != 0:
        return None, seconds, run.stderr.strip()
    return [float(w) for w in run.stdout.split()[:3]], seconds, ""


def check_first(mark, game, map_path):
    """The first place --check lists: an entity outside, else the first hole."""
    run = subprocess.run([mark, "--check", "--game", game, map_path], capture_output=True,
                         text=True)
    for line in run.stdout.split("\n")[1:]:
        words = line.split()
        if len(words) >= 3:
            return [float(w) for w in words[:3]]
    return None


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    check = "--check" in sys.argv
    show_misses = "--misses" in sys.argv
    against_check = "--check-first" in sys.argv
    workers = 1 if "--serial" in sys.argv else (os.cpu_count() or 2)
    chosen = [a.split("=", 1)[1].split(",") for a in sys.argv if a.startswith("--sets=")]
    sets = chosen[0] if chosen else list(LEAST_HITS)
    unknown = [name for name in sets if name not in LEAST_HITS]
    if unknown:
        sys.exit(f"score_leak_benches: no set named {', '.join(unknown)}")
    if len(arguments) != 1:
        sys.exit("usage: score_leak_benches.py MARK [--check] [--misses] [--serial] [--sets=A,B] "
                 "[--check-first]")
    mark = arguments[0]
    failed = False
    slowest = (0.0, "")
    for name in sets:
        folder = bench_data.set_folder(name)
        with open(os.path.join(folder, "truth.json")) as file:
            truth = json.load(file)
        wanted = list(answers_wanted(folder, name, truth))
        with ThreadPoolExecutor(max_workers=workers) as pool:
            results = list(pool.map(lambda w: locate(mark, w[3], w[4]), wanted))
            firsts = (list(pool.map(lambda w: check_first(mark, w[1], w[4]), wanted))
                      if against_check else [None] * len(wanted))
        groups = {}
        total_hits = 0
        for (case_id, game, trace, trace_path, _), (point, seconds, error), first in zip(
                wanted, results, firsts):
            hole = truth[case_id]["hole"]
            hit = hits(point, hole)
            baseline = hits(first_point(trace_path), hole)
            group = groups.setdefault((game, trace), [0, 0, 0, 0])
            group[0] += hit
            group[1] += baseline
            group[2] += 1
            group[3] += hits(first, hole)
            if against_check and hits(first, hole) and not hit:
                print(f"  the check's first place hits, the trace's answer misses: {name} "
                      f"{case_id} {trace}: {error or point}, the check {first}")
            total_hits += hit
            if seconds > slowest[0]:
                slowest = (seconds, f"{name}/{case_id} {trace}")
            if show_misses and not hit:
                print(f"  miss {name} {case_id} {trace}: {error or point} hole {hole}")
        print(f"{name}: {total_hits}/{len(wanted)} hits")
        for (game, trace), (hit, baseline, count, checked) in sorted(groups.items()):
            beside = f"  check's first place {checked}/{count}" if against_check else ""
            print(f"  {game:9} {trace:7} {hit:3}/{count:<3} first point {baseline}/{count}"
                  + beside)
        if total_hits < LEAST_HITS[name]:
            failed = True
            print(f"{name}: fewer than {LEAST_HITS[name]} hits")
    print(f"slowest answer: {slowest[0]:.2f} s ({slowest[1]})")
    if check and failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
