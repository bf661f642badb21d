#!/usr/bin/env python3
"""Document and accent-blind content search: voskgrep against pdfgrep, an unzip + grep loop, and its own
byte search; every voskgrep output is checked against an independent reference (pdftotext, Python's zip
and XML readers, and a Python fold).

    bench_documents.py BUILD --pdf TREE --office TREE --text TREE [--reps N] [--table FILE]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unicodedata
import zipfile

NEEDLE = "Quérulence"
PDF_NAME = r".*\.pdf"
OFFICE_NAME = r".*\.(docx|odt|xlsx)"
TEXT_NEEDLE = "vosk-needle-7f3a"
LATIN = str.maketrans({"œ": "oe", "æ": "ae", "ø": "o", "đ": "d", "ł": "l", "þ": "th", "ð": "d", "ı": "i"})


def fold(s):
    def strip(t):
        return "".join(c for c in unicodedata.normalize("NFKD", t) if unicodedata.category(c) not in ("Mn", "Me"))
    return strip(strip(s).casefold()).translate(LATIN)


def decode_plain(b):
    if b.startswith(b"\xff\xfe"):
        return b[2:].decode("utf-16-le", errors="replace")
    if b.startswith(b"\xfe\xff"):
        return b[2:].decode("utf-16-be", errors="replace")
    if b.startswith(b"\xef\xbb\xbf"):
        b = b[3:]
    return b.decode("utf-8", errors="cp1252bytes")


def _cp1252(err):
    bad = err.object[err.start:err.end]
    return "".join(bytes([x]).decode("cp1252", errors="ignore") or chr(x) for x in bad), err.end


import codecs  # noqa: E402
codecs.register_error("cp1252bytes", _cp1252)


def files_of(tree, pattern=None):
    out = []
    for root, _, names in os.walk(tree):
        for n in names:
            # Hidden files are searched like any other (the generators' markers match no request's mask).
            if pattern and not re.fullmatch(pattern, n):
                continue
            out.append(os.path.join(root, n))
    return out


def ref_pdf(tree, needle, folded):
    found = set()
    want = fold(needle) if folded else needle
    for f in files_of(tree, r".*\.pdf"):
        text = subprocess.run(["pdftotext", "-q", f, "-"], capture_output=True).stdout.decode("utf-8", "replace")
        if want in (fold(text) if folded else text):
            found.add(f)
    return found


def office_text(f):
    with zipfile.ZipFile(f) as z:
        names = z.namelist()
        parts = [n for n in names if n in ("content.xml", "word/document.xml", "xl/sharedStrings.xml")]
        return "\n".join(re.sub(r"<[^>]*>", "\n", z.read(n).decode("utf-8")) for n in parts)


def ref_office(tree, needle, folded):
    want = fold(needle) if folded else needle
    return {f for f in files_of(tree, OFFICE_NAME) if want in (fold(office_text(f)) if folded else office_text(f))}


def ref_text(tree, needle):
    want = fold(needle)
    found = set()
    for f in files_of(tree, r".*\.[tT][xX][tT]"):
        with open(f, "rb") as h:
            if want in fold(decode_plain(h.read())):
                found.add(f)
    return found


def run(cmd, env=None):
    t = time.monotonic()
    p = subprocess.run(cmd, capture_output=True, env=env)
    return time.monotonic() - t, p.stdout


def paths(out):
    return {l for l in out.decode("utf-8", "surrogateescape").split("\n") if l}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--pdf")
    ap.add_argument("--office")
    ap.add_argument("--text")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--table")
    a = ap.parse_args()
    vg = os.path.join(a.build, "voskgrep")
    cache = tempfile.mkdtemp(prefix="vosk-bench-cache.")
    env = dict(os.environ, XDG_CACHE_HOME=cache)
    rows, bad = [], 0

    def check(what, got, want):
        nonlocal bad
        if got != want:
            bad += 1
            print(f"  OUTPUT CHECK FAILED {what}: {len(got - want)} extra, {len(want - got)} missing", flush=True)
        else:
            print(f"  checked {what}: {len(got)} files as the reference", flush=True)

    def doc_request(label, tree, masks, peer_name, peer_cmd, ref):
        first, second, peer = [], [], []
        cmd = [vg, "--documents", "--content", NEEDLE, "--paths", tree, masks]
        for r in range(a.reps):
            shutil.rmtree(os.path.join(cache, "vosk-find"), ignore_errors=True)
            t1, out1 = run(cmd, env)
            t2, out2 = run(cmd, env)
            tp, outp = run(peer_cmd)
            first.append(t1)
            second.append(t2)
            peer.append(tp)
            print(f"  {label} run {r + 1}: first {t1:.2f} s, second {t2:.2f} s, {peer_name} {tp:.2f} s", flush=True)
            if r == 0:
                check(f"{label} first", paths(out1), ref(tree, NEEDLE, False))
                check(f"{label} second", paths(out2), paths(out1))
                check(f"{label} {peer_name}", paths(outp), paths(out1))
        _, outa = run([vg, "--documents", "--ignore-accents", "--content", "QUERULENCE", "--paths", tree, masks], env)
        check(f"{label} accents ignored", paths(outa), ref(tree, "QUERULENCE", True))
        mp = statistics.median(peer)
        for name, times, target in (("first search", first, 0.5), ("second search", second, 0.05)):
            m = statistics.median(times)
            rows.append((f"{label}, {name}", peer_name, m, mp, m / mp, target,
                         "ok" if m / mp <= target else "MISSED"))

    if a.text:
        acc, byt = [], []
        for r in range(a.reps):
            ta, outa = run([vg, "--ignore-accents", "--content", TEXT_NEEDLE.upper(), "--paths", a.text, "*.txt"])
            tb, outb = run([vg, "--content", TEXT_NEEDLE, "--paths", a.text, "*.txt"])
            acc.append(ta)
            byt.append(tb)
            print(f"  text tree run {r + 1}: accents ignored {ta:.2f} s, bytes {tb:.2f} s", flush=True)
            if r == 0:
                check("text tree accents ignored", paths(outa), ref_text(a.text, TEXT_NEEDLE.upper()))
        ma, mb = statistics.median(acc), statistics.median(byt)
        rows.append(("text tree, accents and case ignored", "voskgrep byte search", ma, mb, ma / mb, 1.5,
                     "ok" if ma / mb <= 1.5 else "MISSED"))
    if a.office:
        loop = ('find "$1" -type f -print0 | while IFS= read -r -d "" f; do '
                'unzip -p "$f" content.xml word/document.xml xl/sharedStrings.xml 2>/dev/null '
                '| grep -qF -- "$2" && echo "$f"; done')
        doc_request(f"{len(files_of(a.office, OFFICE_NAME))} docx/odt/xlsx", a.office, "*.docx;*.odt;*.xlsx", "unzip -p + grep loop", ["bash", "-c", loop, "-", a.office, NEEDLE],
                    ref_office)
    if a.pdf:
        n_pdf = len(files_of(a.pdf, PDF_NAME))
        doc_request(f"{n_pdf} PDF", a.pdf, "*.pdf", "pdfgrep -r -l", ["pdfgrep", "-r", "-l", NEEDLE, a.pdf], ref_pdf)
    shutil.rmtree(cache, ignore_errors=True)
    if a.table:
        with open(a.table, "w") as t:
            for r in rows:
                t.write(f"{r[0]}\t{r[1]}\t{r[2]:.3f}\t{r[3]:.3f}\t{r[4]:.3f}\t<= {r[5]}\t{r[6]}\n")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
