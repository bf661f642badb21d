#!/usr/bin/env python3
"""Generates the document corpora of the document benchmark (kept between runs, made again when the
parameters change): PDF files of 1 to 20 pages of French text (compressed page streams, WinAnsi text), and
docx/odt/xlsx files, each holding the needle on a few of them.

    gen_docs.py DIR --kind pdf|office --files N [--needle TEXT] [--every K]
"""
import argparse
import io
import os
import random
import zipfile
import zlib

WORDS = ("le la les un une des été hiver très où à côté élève forêt château garçon cœur œuvre naïf "
         "français déjà être après année début fenêtre hôpital maïs Noël Ève crème rivière prêt "
         "maison jardin travail rapport réunion semaine projet budget équipe résultat données "
         "calcul tableau document lettre courrier facture dossier compte rendu").split()


def text_lines(rng, n):
    return [" ".join(rng.choice(WORDS) for _ in range(12)) for _ in range(n)]


def pdf_bytes(pages):
    """pages: list of lists of lines (str)."""
    objs = {}
    n = 3 + 2 * len(pages)
    kids = []
    for i, lines in enumerate(pages):
        page_id, content_id = 4 + 2 * i, 5 + 2 * i
        kids.append(f"{page_id} 0 R")
        ops = ["BT /F1 10 Tf 50 780 Td 12 TL"]
        for line in lines:
            esc = line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
            ops.append("(" + esc + ") '")
        ops.append("ET")
        raw = "\n".join(ops).encode("cp1252", errors="replace")
        data = zlib.compress(raw)
        objs[page_id] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                         b"/Resources << /Font << /F1 3 0 R >> >> >>" % content_id)
        objs[content_id] = b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream"
    objs[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objs[2] = ("<< /Type /Pages /Kids [" + " ".join(kids) + "] /Count %d >>" % len(pages)).encode()
    objs[3] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    out = bytearray(b"%PDF-1.4\n")
    offsets = {}
    for i in range(1, n + 1):
        offsets[i] = len(out)
        out += b"%d 0 obj\n" % i + objs[i] + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (n + 1)
    for i in range(1, n + 1):
        out += b"%010d 00000 n \n" % offsets[i]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (n + 1, xref)
    return bytes(out)


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def zip_bytes(entries):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
    return b.getvalue()


def docx(lines):
    body = "".join(f"<w:p><w:r><w:t>{esc(l)}</w:t></w:r></w:p>" for l in lines)
    doc = ('<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/'
           f'wordprocessingml/2006/main"><w:body>{body}</w:body></w:document>')
    return zip_bytes([("[Content_Types].xml", "<Types/>"), ("word/document.xml", doc)])


def odt(lines):
    body = "".join(f"<text:p>{esc(l)}</text:p>" for l in lines)
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>'
               f'{body}</office:text></office:body></office:document-content>')
    return zip_bytes([("mimetype", "application/vnd.oasis.opendocument.text"), ("content.xml", content)])


def xlsx(lines):
    sst = "".join(f"<si><t>{esc(l)}</t></si>" for l in lines)
    strings = f'<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">{sst}</sst>'
    rows = "".join(f'<row r="{i + 1}"><c r="A{i + 1}" t="s"><v>{i}</v></c><c r="B{i + 1}"><v>{i * 7}</v></c></row>'
                   for i in range(len(lines)))
    sheet = ('<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             f'<sheetData>{rows}</sheetData></worksheet>')
    return zip_bytes([("[Content_Types].xml", "<Types/>"), ("xl/workbook.xml", "<workbook/>"),
                      ("xl/sharedStrings.xml", strings), ("xl/worksheets/sheet1.xml", sheet)])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--kind", choices=["pdf", "office"], required=True)
    ap.add_argument("--files", type=int, default=2000)
    ap.add_argument("--needle", default="Quérulence")
    ap.add_argument("--every", type=int, default=97)
    ap.add_argument("--seed", type=int, default=38)
    a = ap.parse_args()
    stamp = os.path.join(a.dir, ".params")
    params = f"{a.kind} {a.files} {a.needle} {a.every} {a.seed} 2\n"
    if os.path.exists(stamp) and open(stamp).read() == params:
        return
    os.makedirs(a.dir, exist_ok=True)
    rng = random.Random(a.seed)
    for i in range(a.files):
        sub = os.path.join(a.dir, f"d{i // 100:03d}")
        os.makedirs(sub, exist_ok=True)
        has = i % a.every == 5
        if a.kind == "pdf":
            pages = [text_lines(rng, 50) for _ in range(rng.randint(1, 20))]
            if has:
                p = rng.randrange(len(pages))
                pages[p][rng.randrange(50)] += " " + a.needle
            with open(os.path.join(sub, f"doc{i:05d}.pdf"), "wb") as f:
                f.write(pdf_bytes(pages))
        else:
            lines = text_lines(rng, rng.randint(20, 400))
            if has:
                lines[rng.randrange(len(lines))] += " " + a.needle
            kind = ("docx", "odt", "xlsx")[i % 3]
            data = {"docx": docx, "odt": odt, "xlsx": xlsx}[kind](lines)
            with open(os.path.join(sub, f"doc{i:05d}.{kind}"), "wb") as f:
                f.write(data)
    open(stamp, "w").write(params)


if __name__ == "__main__":
    main()
