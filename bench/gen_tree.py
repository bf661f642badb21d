#!/usr/bin/env python3
"""Writes a reproducible folder tree for the search benchmarks.

    gen_tree.py DIR [--files N] [--dirs N] [--seed S] [--needle TEXT] [--big-txt SHARE] [--big-mb MIN MAX]

Realistic names and extensions, a share of empty files, sizes from 0 to a few MB (most small), text files of
which about 2 % hold the needle. The same arguments always give the same tree. A marker file DIR/.tree-params
records them, so an existing identical tree is kept.
"""
import argparse
import os
import random
import sys

WORDS = ("report budget photo holiday invoice draft notes summary backup project meeting letter contract "
         "archive family music video scan receipt plan design final old new copy test data image document "
         "travel paris lyon marseille ete hiver printemps automne client facture devis compte rendu projet "
         "sauvegarde musique images album chanson liste courses recette cuisine maison voiture jardin").split()
TEXT_EXT = [".txt"] * 6 + [".md", ".log", ".csv", ".json", ".xml", ".html", ".c", ".h", ".cpp", ".py", ".ini"]
BIN_EXT = [".jpg"] * 4 + [".png", ".pdf", ".doc", ".xls", ".zip", ".mp3", ".avi", ".exe", ".dll", ".gif", ".bmp"]
DIR_WORDS = ("src docs images photos music videos backup archive 2019 2020 2021 2022 2023 old new misc projects "
             "clients factures travail perso temp build lib include tests data export import").split()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--files", type=int, default=200000)
    ap.add_argument("--dirs", type=int, default=20000)
    ap.add_argument("--seed", type=int, default=20240229)
    ap.add_argument("--needle", default="vosk-needle-7f3a")
    ap.add_argument("--big-txt", type=float, default=0.0)
    ap.add_argument("--big-mb", type=int, nargs=2, default=[1, 50])
    a = ap.parse_args()
    params = f"files={a.files} dirs={a.dirs} seed={a.seed} needle={a.needle} v1\n"
    if a.big_txt > 0:
        params = params.replace(" v1", f" big_txt={a.big_txt} big_mb={a.big_mb[0]}-{a.big_mb[1]} v1")
    # The large files draw from their own generator: the rest of the tree stays the same.
    big_rnd = random.Random(a.seed + 1)
    marker = os.path.join(a.dir, ".tree-params")
    if os.path.exists(marker) and open(marker).read() == params:
        print(f"tree {a.dir} already generated ({params.strip()})")
        return
    if os.path.exists(a.dir):
        os.system(f"rm -rf '{a.dir}'")
    rnd = random.Random(a.seed)
    # Text to slice file contents from, and a block of noise for binary files.
    vocab = WORDS + [w.capitalize() for w in WORDS]
    text = (" ".join(rnd.choice(vocab) for _ in range(400000)) + "\n").encode()
    noise = rnd.randbytes(1 << 20)

    # Folders: each new one goes under a random earlier one, depth at most 12.
    dirs = [a.dir]
    depth = [0]
    os.makedirs(a.dir)
    for i in range(a.dirs - 1):
        while True:
            p = rnd.randrange(len(dirs))
            if depth[p] < 12:
                break
        name = f"{rnd.choice(DIR_WORDS)}_{i}" if rnd.random() < 0.7 else f"{rnd.choice(WORDS).capitalize()} {i}"
        path = os.path.join(dirs[p], name)
        os.mkdir(path)
        dirs.append(path)
        depth.append(depth[p] + 1)

    needles = 0
    total = 0
    for i in range(a.files):
        d = dirs[rnd.randrange(len(dirs))]
        is_text = rnd.random() < 0.55
        ext = rnd.choice(TEXT_EXT if is_text else BIN_EXT)
        base = rnd.choice(vocab) + (f"_{rnd.randrange(1000)}" if rnd.random() < 0.6 else "") + f"-{i}"
        if rnd.random() < 0.03:
            base = "." + base  # hidden
        r = rnd.random()
        if r < 0.08:
            size = 0
        elif r < 0.999:
            size = min(int(rnd.lognormvariate(7.0 if is_text else 8.0, 1.4)), 4 << 20)
        else:
            size = rnd.randrange(1 << 20, 5 << 20)  # a few large files
        big = ext == ".txt" and a.big_txt > 0 and big_rnd.random() < a.big_txt
        if big:
            size = big_rnd.randrange(a.big_mb[0] << 20, (a.big_mb[1] << 20) + 1)
            with open(os.path.join(d, base + ext), "wb") as f:
                at = big_rnd.randrange(size - len(a.needle)) if big_rnd.random() < 0.02 else -1
                start = big_rnd.randrange(len(text) // 2)
                block = text[start:] + text[:start]
                written = 0
                while written < size:
                    piece = block[:size - written]
                    if 0 <= at - written < len(piece) - len(a.needle):
                        off = at - written
                        piece = piece[:off] + a.needle.encode() + piece[off + len(a.needle):]
                        needles += 1
                    f.write(piece)
                    written += len(piece)
            total += size
            continue
        with open(os.path.join(d, base + ext), "wb") as f:
            if size:
                if is_text:
                    start = rnd.randrange(len(text) - min(size, len(text) - 1))
                    chunk = text[start:start + size]
                    body = (chunk * (size // max(len(chunk), 1) + 1))[:size]
                    if ext == ".txt" and rnd.random() < 0.02 and size > len(a.needle):
                        at = rnd.randrange(size - len(a.needle))
                        body = body[:at] + a.needle.encode() + body[at + len(a.needle):]
                        needles += 1
                else:
                    start = rnd.randrange(len(noise))
                    body = (noise[start:] + noise)[:size] if size <= len(noise) else (noise * (size // len(noise) + 1))[:size]
                f.write(body)
        total += size
    with open(marker, "w") as f:
        f.write(params)
    print(f"tree {a.dir}: {a.files} files in {a.dirs} folders, {total / 1e6:.0f} MB, {needles} files hold the needle")


if __name__ == "__main__":
    sys.exit(main())
