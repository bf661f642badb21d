#!/usr/bin/env python3
"""Side-by-side timing of voskgrep against find, fdfind, grep and rg on a generated tree.

    bench_search.py BUILD_DIR TREE_DIR [--reps N]

The commands of one comparison run alternately, REPS rounds after one warm-up round; the report gives
each command's median time and peak memory, and the median of the per-round ratios against voskgrep.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

NEEDLE = "vosk-needle-7f3a"


TIME = shutil.which("time") or "/usr/bin/time"


def run(cmd):
    """Runs cmd with its output counted and discarded; returns (seconds, peak RSS in KiB, line count).

    The peak comes from /usr/bin/time: a child forked from this interpreter would carry its size."""
    with tempfile.NamedTemporaryFile("r") as rss:
        t0 = time.perf_counter()
        p = subprocess.Popen([TIME, "-f", "%M", "-o", rss.name] + cmd, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        lines = 0
        for chunk in iter(lambda: p.stdout.read(1 << 16), b""):
            lines += chunk.count(b"\n")
        p.wait()
        elapsed = time.perf_counter() - t0
        text = rss.read().strip().splitlines()
        peak = int(text[-1]) if text and text[-1].isdigit() else 0
    return elapsed, peak, lines


def compare(title, cmds, reps):
    names = list(cmds)
    times = {n: [] for n in names}
    peaks = {n: 0 for n in names}
    counts = {}
    for n in names:  # warm-up round: page cache and counts
        _, peak, lines = run(cmds[n])
        counts[n] = lines
    for r in range(reps):
        order = names if r % 2 == 0 else list(reversed(names))
        for n in order:
            t, peak, _ = run(cmds[n])
            times[n].append(t)
            peaks[n] = max(peaks[n], peak)
    base = names[0]
    print(f"\n## {title}  ({reps} alternating rounds)")
    print(f"{'command':<10} {'median s':>9} {'peak MiB':>9} {'lines':>8}  ratio voskgrep/peer (median)")
    result = {}
    for n in names:
        med = statistics.median(times[n])
        ratio = ""
        if n != base:
            ratios = [a / b for a, b in zip(times[base], times[n])]
            result[n] = statistics.median(ratios)
            ratio = f"{result[n]:.2f}"
        print(f"{n:<10} {med:9.3f} {peaks[n] / 1024:9.1f} {counts[n]:8d}  {ratio}")
    print("   " + " | ".join(" ".join(c) for c in cmds.values()))
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("tree")
    ap.add_argument("--reps", type=int, default=5)
    a = ap.parse_args()
    vg = os.path.join(a.build, "voskgrep")
    tree = a.tree
    have = lambda p: shutil.which(p) is not None

    name = {"voskgrep": [vg, "--min-size", "1", tree, "*.jpg"]}
    if have("find"):
        name["find"] = ["find", tree, "-iname", "*.jpg", "-size", "+0c"]
    if have("fdfind"):
        name["fdfind"] = ["fdfind", "-u", "-i", "-g", "*.jpg", tree]
    r1 = compare("name + size search: *.jpg, non-empty", name, a.reps)

    content = {"voskgrep": [vg, "--content", NEEDLE, tree, "*.txt"]}
    if have("grep"):
        content["grep"] = ["grep", "-rlF", "--include=*.txt", NEEDLE, tree]
    if have("rg"):
        content["rg"] = ["rg", "-l", "-F", "-uuu", "-g", "*.txt", NEEDLE, tree]
    r2 = compare("content search: *.txt holding the needle", content, a.reps)

    # Peak memory must not follow the largest file: one sparse 1 GiB file with the needle at its end.
    big_dir = tree + ".bigfile"
    os.makedirs(big_dir, exist_ok=True)
    big = os.path.join(big_dir, "huge.txt")
    if not os.path.exists(big):
        with open(big, "wb") as f:
            f.truncate(1 << 30)
            f.seek((1 << 30) - 64)
            f.write(NEEDLE.encode())
    small = os.path.join(big_dir, "small.txt")
    with open(small, "wb") as f:
        f.write(b"x" * 1000 + NEEDLE.encode())
    _, peak_small, _ = run([vg, "--content", NEEDLE, "--no-recurse", big_dir, "small.txt"])
    t_big, peak_big, found = run([vg, "--content", NEEDLE, "--no-recurse", big_dir, "huge.txt"])
    print(f"\n## peak memory of a content search: 1 KB file {peak_small / 1024:.1f} MiB, "
          f"1 GiB file {peak_big / 1024:.1f} MiB ({t_big:.2f} s, found: {found == 1})")

    print("\n## median ratios (voskgrep time / peer time; target <= 1.0 against find and grep)")
    for k, v in list(r1.items()) + list(r2.items()):
        print(f"   {k:<8} {v:.2f}")


if __name__ == "__main__":
    sys.exit(main())
