#!/usr/bin/env python3
"""Side-by-side timing of voskgrep against find, fdfind, grep and rg on generated trees.

    bench_search.py BUILD_DIR --name TREE [--name TREE ...] [--content TREE ...] [--reps N]
                    [--table FILE]

Name and size requests run on every --name tree, content requests on every --content tree. The commands
of one comparison run alternately, REPS rounds after one warm-up round; the report gives each command's
median time and peak memory, and the median of the per-round ratios against voskgrep. Every output of
voskgrep (warm-up and rounds) must equal, byte for byte, the listing that this script builds on its own
by walking the tree in the search's order; a difference fails the run. The summary lines (request, peer,
times, ratio, target) are also appended to FILE for the overall table.
"""
import argparse
import fnmatch
import hashlib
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
    """Runs cmd with its output written to a file (the same for every command); returns (seconds, peak
    RSS in KiB, line count, SHA-256 of the output).

    The peak comes from /usr/bin/time: a child forked from this interpreter would carry its size."""
    with tempfile.NamedTemporaryFile("r") as rss, tempfile.TemporaryFile() as out:
        t0 = time.perf_counter()
        p = subprocess.Popen([TIME, "-f", "%M", "-o", rss.name] + cmd, stdout=out, stderr=subprocess.DEVNULL)
        p.wait()
        elapsed = time.perf_counter() - t0
        text = rss.read().strip().splitlines()
        peak = int(text[-1]) if text and text[-1].isdigit() else 0
        out.seek(0)
        digest = hashlib.sha256()
        lines = 0
        for chunk in iter(lambda: out.read(1 << 20), b""):
            digest.update(chunk)
            lines += chunk.count(b"\n")
    return elapsed, peak, lines, digest.hexdigest()


def reference(tree, mask, min_size=0, needle=None):
    """The listing voskgrep must print for `voskgrep [--min-size N] [--content NEEDLE] TREE MASK` with the
    default return values ("folder/;name;" a line), built here without the engine: folders depth first,
    the entries of each in upper-case order (exact text on a tie), the matching entries before the
    subfolders. Returns (SHA-256, line count)."""
    folded_mask = mask.upper()
    digest = hashlib.sha256()
    count = 0
    stack = [tree.rstrip("/") + "/"]
    while stack:
        path = stack.pop()
        try:
            with os.scandir(path) as it:
                entries = sorted(it, key=lambda e: (e.name.upper(), e.name))
        except OSError:
            entries = []
        for e in entries:
            if not fnmatch.fnmatchcase(e.name.upper(), folded_mask):
                continue
            try:
                st = os.stat(e.path)
            except OSError:
                continue
            is_dir = os.path.isdir(e.path)
            size = 0 if is_dir else st.st_size
            if size < min_size:
                continue
            if needle is not None:
                if is_dir or not os.path.isfile(e.path) or not FileHolds(e.path, needle):
                    continue
            digest.update(os.fsencode(path + ";" + e.name + ";\n"))
            count += 1
        subs = [path + e.name + "/" for e in entries if e.is_dir()]
        stack.extend(reversed(subs))
    return digest.hexdigest(), count


def FileHolds(path, needle):
    data = needle.encode()
    keep = b""
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 22), b""):
            if data in keep + chunk:
                return True
            keep = chunk[-(len(data) - 1):]
    return False


TARGETS = {"find": 0.5, "fdfind": 0.7, "rg": 0.7, "grep": 0.6}


def compare(title, cmds, reps, expected, table):
    """Times the commands; the first is voskgrep, whose every output must hash to `expected`."""
    names = list(cmds)
    times = {n: [] for n in names}
    peaks = {n: 0 for n in names}
    counts = {}
    base = names[0]
    mismatches = 0

    def check(n, digest):
        nonlocal mismatches
        if n == base and digest != expected[0]:
            mismatches += 1

    for n in names:  # warm-up round: page cache and counts
        _, peak, lines, digest = run(cmds[n])
        counts[n] = lines
        check(n, digest)
    for r in range(reps):
        order = names if r % 2 == 0 else list(reversed(names))
        for n in order:
            t, peak, _, digest = run(cmds[n])
            times[n].append(t)
            peaks[n] = max(peaks[n], peak)
            check(n, digest)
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
            target = TARGETS.get(n)
            verdict = "" if target is None else ("met" if result[n] <= target else "NOT met")
            if table:
                with open(table, "a") as f:
                    f.write(f"{title}\t{n}\t{statistics.median(times[base]):.3f}\t{med:.3f}\t"
                            f"{peaks[base] / 1024:.1f}\t{peaks[n] / 1024:.1f}\t{result[n]:.2f}\t"
                            f"{target if target else '-'}\t{verdict}\n")
        print(f"{n:<10} {med:9.3f} {peaks[n] / 1024:9.1f} {counts[n]:8d}  {ratio}")
    print("   " + " | ".join(" ".join(c) for c in cmds.values()))
    runs = reps + 1
    if mismatches:
        print(f"   OUTPUT CHECK FAILED: {mismatches} of {runs} voskgrep outputs differ from the reference "
              f"listing ({expected[1]} lines)")
    else:
        print(f"   output check: {runs} of {runs} voskgrep outputs equal the reference listing "
              f"({expected[1]} lines)")
    return result, mismatches


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--name", action="append", default=[])
    ap.add_argument("--content", action="append", default=[])
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--table")
    a = ap.parse_args()
    vg = os.path.join(a.build, "voskgrep")
    have = lambda p: shutil.which(p) is not None
    failed = 0

    for tree in a.name:
        name = {"voskgrep": [vg, "--min-size", "1", tree, "*.jpg"]}
        if have("find"):
            name["find"] = ["find", tree, "-iname", "*.jpg", "-size", "+0c"]
        if have("fdfind"):
            name["fdfind"] = ["fdfind", "-u", "-i", "-g", "*.jpg", tree]
        _, bad = compare(f"name+size *.jpg, {os.path.basename(tree)}", name, a.reps,
                         reference(tree, "*.jpg", min_size=1), a.table)
        failed += bad

    for tree in a.content:
        content = {"voskgrep": [vg, "--content", NEEDLE, tree, "*.txt"]}
        if have("grep"):
            content["grep"] = ["grep", "-rlF", "--include=*.txt", NEEDLE, tree]
        if have("rg"):
            content["rg"] = ["rg", "-l", "-F", "-uuu", "-g", "*.txt", NEEDLE, tree]
        _, bad = compare(f"content *.txt, {os.path.basename(tree)}", content, a.reps,
                         reference(tree, "*.txt", needle=NEEDLE), a.table)
        failed += bad

    # Peak memory must not follow the largest file: one sparse 1 GiB file with the needle at its end.
    if a.content:
        tree = a.content[0]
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
        _, peak_small, _, _ = run([vg, "--content", NEEDLE, "--no-recurse", big_dir, "small.txt"])
        t_big, peak_big, found, _ = run([vg, "--content", NEEDLE, "--no-recurse", big_dir, "huge.txt"])
        print(f"\n## peak memory of a content search: 1 KB file {peak_small / 1024:.1f} MiB, "
              f"1 GiB file {peak_big / 1024:.1f} MiB ({t_big:.2f} s, found: {found == 1})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
