#!/usr/bin/env python3
"""Scores voidpin-mark --locate on transformed copies of the leak bench: turned a quarter
round the vertical, mirrored, scaled (so walls, holes and rooms take other sizes and the grid
other steps) and moved off the grid. The hole search was built against the bench as it
stands; these copies check that it does as well on maps it has not been shown.
    python3 bench/leak_bench_variants.py [voidpin-mark]
"""
import json
import os
import re
import subprocess
import sys
import tempfile

import bench_data

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARK = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bin", "voidpin-mark")

# name: (3x3 matrix, offset); a matrix with a negative determinant mirrors.
VARIANTS = {
    "quarter turn": ([[0, -1, 0], [1, 0, 0], [0, 0, 1]], [40, -24, 8]),
    "mirrored x": ([[-1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0]),
    "scaled 2": ([[2, 0, 0], [0, 2, 0], [0, 0, 2]], [0, 0, 0]),
    "scaled 0.5": ([[0.5, 0, 0], [0, 0.5, 0], [0, 0, 0.5]], [0, 0, 0]),
    "tall 1.5, off grid": ([[1, 0, 0], [0, 1, 0], [0, 0, 1.5]], [3.25, -5.5, 7.75]),
}


def apply(matrix, offset, p):
    return [sum(matrix[r][c] * p[c] for c in range(3)) + offset[r] for r in range(3)]


def text(v):
    return ("%.4f" % v).rstrip("0").rstrip(".")


POINT = re.compile(r"\(\s*(\S+)\s+(\S+)\s+(\S+)\s*\)")


def transform_map(source, matrix, offset, mirrored):
    out = []
    for line in source.splitlines(keepends=True):
        points = POINT.findall(line)
        if len(points) == 3 and line.lstrip().startswith("("):
            moved = [apply(matrix, offset, [float(v) for v in p]) for p in points]
            if mirrored:  # keep each face facing out
                moved = [moved[2], moved[1], moved[0]]
            rest = POINT.split(line, maxsplit=3)[-1]
            head = " ".join("( %s %s %s )" % tuple(text(v) for v in p) for p in moved)
            out.append(head + rest)
            continue
        m = re.match(r'(\s*"origin"\s*")([^"]*)(".*)', line, re.S)
        if m:
            p = apply(matrix, offset, [float(v) for v in m.group(2).split()])
            out.append(m.group(1) + " ".join(text(v) for v in p) + m.group(3))
            continue
        out.append(line)
    return "".join(out)


def transform_trace(source, matrix, offset):
    out = []
    for line in source.splitlines():
        words = line.split()
        if len(words) == 3:
            out.append(" ".join(text(v) for v in apply(matrix, offset, [float(w) for w in words])))
        elif len(words) == 7:
            a = apply(matrix, offset, [float(w) for w in words[:3]])
            b = apply(matrix, offset, [float(w) for w in words[4:]])
            out.append(" ".join(text(v) for v in a) + " - " + " ".join(text(v) for v in b))
    return "\n".join(out) + "\n"


def main():
    bench = bench_data.set_folder("leak-bench")
    truth = json.load(open(os.path.join(bench, "truth.json")))
    total_hits = total = 0
    with tempfile.TemporaryDirectory() as work:
        for name, (matrix, offset) in VARIANTS.items():
            det = (matrix[0][0] * (matrix[1][1] * matrix[2][2] - matrix[1][2] * matrix[2][1])
                   - matrix[0][1] * (matrix[1][0] * matrix[2][2] - matrix[1][2] * matrix[2][0])
                   + matrix[0][2] * (matrix[1][0] * matrix[2][1] - matrix[1][1] * matrix[2][0]))
            hits = count = 0
            misses = []
            for case, facts in sorted(truth.items()):
                corners = [apply(matrix, offset, facts["hole"][k]) for k in ("min", "max")]
                low = [min(c[i] for c in corners) for i in range(3)]
                high = [max(c[i] for c in corners) for i in range(3)]
                source = open(os.path.join(bench, "cases", case, case + ".map"), newline="").read()
                map_path = os.path.join(work, case + ".map")
                with open(map_path, "w", newline="") as f:
                    f.write(transform_map(source, matrix, offset, det < 0))
                for trace, rel in (("quake", "quake/%s.pts"), ("hl-lin", "hl/%s.lin"),
                                   ("hl-pts", "hl/%s.pts")):
                    trace_path = os.path.join(work, case + "." + trace)
                    with open(trace_path, "w") as f:
                        f.write(transform_trace(open(os.path.join(bench, "cases", case, rel % case)).read(),
                                                matrix, offset))
                    run = subprocess.run([MARK, "--locate", trace_path, map_path],
                                         capture_output=True, text=True)
                    count += 1
                    try:
                        p = [float(v) for v in run.stdout.split()]
                        hit = len(p) == 3 and all(low[i] - 16 <= p[i] <= high[i] + 16 for i in range(3))
                    except ValueError:
                        hit = False
                    hits += hit
                    if not hit:
                        misses.append("%s %s %s" % (case, trace, (run.stdout or run.stderr).strip()))
            print("%-20s %d/%d hits" % (name, hits, count))
            for miss in misses:
                print("    miss", miss)
            total_hits += hits
            total += count
    print("%d/%d hits over all variants" % (total_hits, total))
    return 0 if total_hits == total else 1


if __name__ == "__main__":
    sys.exit(main())
