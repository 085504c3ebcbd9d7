#!/usr/bin/env python3
"""Scores voidpin-mark --check --picture on the leak benches' real maps:

  whole    every picture is an SVG that parses, that rsvg-convert renders, and that holds
           a group titled with each line --check prints for a place, in its order
  time     how much longer the check takes with its picture than without, on each map (the
           slowest difference is shown; each map is timed best of three)
  size     the largest SVG, and the map it is of

    score_pictures.py MARK [--check] [--sets=A,B] [--no-time]

--check exits 1 when a picture is not whole, or (unless --no-time) when one takes 0.3 s
more than its check or an SVG is 2 MB or more. The sets are the project's (bench/data/).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from concurrent.futures import ThreadPoolExecutor

import bench_data
import score_leak_check

SETS = ("leak-bench-multi", "leak-bench-outside", "leak-bench-real", "real-maps")
MOST_SECONDS_MORE = 0.3
MOST_BYTES = 2 * 1000 * 1000
SVG = "{http://www.w3.org/2000/svg}"


def timed(command):
    best = None
    for _ in range(3):
        start = time.monotonic()
        run = subprocess.run(command, capture_output=True, text=True)
        seconds = time.monotonic() - start
        best = seconds if best is None else min(best, seconds)
    return run, best


def whole(svg_path, lines):
    """What is wrong with the picture, or None."""
    try:
        root = ElementTree.parse(svg_path).getroot()
    except ElementTree.ParseError as error:
        return f"does not parse: {error}"
    titles = [g.findtext(SVG + "title") for g in root.iter(SVG + "g")
              if g.get("class") == "place"]
    places = [line for line in lines[1:] if line]
    reachable = [line for line in places if "e+" not in line.split("  ")[0]]
    if titles != reachable:
        return f"groups titled {titles}, --check printed {places}"
    if shutil.which("rsvg-convert"):
        render = subprocess.run(["rsvg-convert", "-o", svg_path + ".png", svg_path],
                                capture_output=True, text=True)
        if os.path.exists(svg_path + ".png"):
            os.remove(svg_path + ".png")
        if render.returncode != 0:
            return f"rsvg-convert: {render.stderr.strip()}"
    return None


def score(mark, job, folder, timing):
    name, case, game, map_path = job[0], job[1], job[2], job[3]
    svg_path = os.path.join(folder, f"{name}-{case.replace('/', '-')}.svg")
    command = [mark, "--check", "--game", game, "--picture", svg_path, map_path]
    if timing:
        run, with_picture = timed(command)
        _, without = timed([mark, "--check", "--game", game, map_path])
    else:
        run = subprocess.run(command, capture_output=True, text=True)
        with_picture = without = 0
    if run.returncode not in (0, 3):
        return {"case": f"{name}/{case}", "fault": run.stderr.strip()}
    fault = whole(svg_path, run.stdout.rstrip("\n").split("\n"))
    size = os.path.getsize(svg_path)
    os.remove(svg_path)
    return {"case": f"{name}/{case}", "fault": fault, "more": with_picture - without,
            "bytes": size}


def main():
    arguments = sys.argv[1:]
    if not arguments or arguments[0].startswith("-"):
        sys.exit(__doc__)
    mark = arguments[0]
    chosen = SETS
    for a in arguments[1:]:
        if a.startswith("--sets="):
            chosen = tuple(a[len("--sets="):].split(","))
    timing = "--no-time" not in arguments
    jobs = []
    for name in chosen:
        jobs.extend(score_leak_check.jobs_of(name, bench_data.set_folder(name)))
    with tempfile.TemporaryDirectory() as folder:
        # Timed one at a time, so that the figures are the map's own.
        workers = 1 if timing else os.cpu_count() or 2
        with ThreadPoolExecutor(workers) as pool:
            results = list(pool.map(lambda job: score(mark, job, folder, timing), jobs))
    faults = [r for r in results if r["fault"]]
    for r in faults:
        print(f"  fault: {r['case']}: {r['fault']}")
    print(f"pictures whole: {len(results) - len(faults)}/{len(results)}")
    failed = bool(faults)
    sized = [r for r in results if "bytes" in r]
    if timing and sized:
        slowest = max(sized, key=lambda r: r["more"])
        largest = max(sized, key=lambda r: r["bytes"])
        print(f"the picture takes at most {slowest['more']:.2f} s more than the check "
              f"({slowest['case']})")
        print(f"largest SVG: {largest['bytes'] / 1e6:.2f} MB ({largest['case']})")
        failed = failed or slowest["more"] >= MOST_SECONDS_MORE or largest["bytes"] >= MOST_BYTES
    if "--check" in arguments and failed:
        print("pictures: below the figures reached", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
