#!/usr/bin/env python3
"""Makes the benchmark book, a styled document and a wrapped one with pw_driver, then their
layout dumps (plain and exact to the last bit), spread renders, PDF exports and EPUB exports,
and compares a digest of each with the one recorded in expected_digests.txt beside this file.

Whatever a run cannot repeat is masked first: the PDF's dates and producer, the EPUB's book
identifier. Compressed data is digested unpacked (PNG image data, PDF streams), so that another
build of zlib that packs the same bytes otherwise does not count as a change.

  check_layout_outputs.py --driver PATH --work DIR [--update]

A difference names each output that changed and keeps the outputs in DIR. When a change of
layout is meant, --update records the new digests (look at the outputs first).
"""

import argparse
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "expected_digests.txt")


def run(driver, *arguments, stdout=None):
    result = subprocess.run([driver, *arguments], stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError("pw_driver %s failed (%d): %s" % (" ".join(arguments), result.returncode,
                                                             result.stderr.decode(errors="replace")))
    return result.stdout


def png_digest(data):
    """The header and the unpacked image data: what the picture is, not how zlib packed it."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise RuntimeError("not a PNG")
    digest = hashlib.sha256()
    packed = b""
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IDAT":
            packed += body
        elif kind != b"IEND":
            digest.update(kind + body)
        at += 12 + length
    digest.update(zlib.decompress(packed))
    return digest.hexdigest()


STREAM = re.compile(rb"stream\r?\n")
LENGTH = re.compile(rb"/Length (\d+)\b(?! \d+ R)")
VOLATILE_PDF = [
    (re.compile(rb"/CreationDate \(D:[^)]*\)"), b"/CreationDate (D:masked)"),
    (re.compile(rb"/ModDate \(D:[^)]*\)"), b"/ModDate (D:masked)"),
    (re.compile(rb"/Producer \([^)]*\)"), b"/Producer (masked)"),
    (re.compile(rb"/Length \d+"), b"/Length masked"),
]


def pdf_digest(data):
    """The objects in order with their streams unpacked; the cross-reference table, the
    stream lengths and the dates and producer left out."""
    digest = hashlib.sha256()
    end = data.find(b"\nxref")
    body = data if end < 0 else data[:end]
    at = 0
    while True:
        found = STREAM.search(body, at)
        if not found:
            break
        head = body[at:found.start()]
        dictionary = head[head.rfind(b" obj") :]
        length = LENGTH.search(dictionary)
        if length:
            stop = found.end() + int(length.group(1))
            stream = body[found.end():stop]
        else:
            stop = body.find(b"endstream", found.end())
            if stop < 0:
                raise RuntimeError("a PDF stream does not end")
            stream = body[found.end():stop].rstrip(b"\r\n")
        if b"/FlateDecode" in dictionary:
            stream = zlib.decompressobj().decompress(stream)
        for pattern, mask in VOLATILE_PDF:
            head = pattern.sub(mask, head)
        digest.update(head)
        digest.update(stream)
        at = body.find(b"endstream", stop) + len(b"endstream")
    tail = body[at:]
    for pattern, mask in VOLATILE_PDF:
        tail = pattern.sub(mask, tail)
    digest.update(tail)
    return digest.hexdigest()


UUID = re.compile(rb"urn:uuid:[0-9a-fA-F-]{36}")
DATE = re.compile(rb"(<dc:date[^>]*>|<meta property=\"dcterms:modified\">)[^<]*<")


def epub_digest(path):
    """Every entry's name and content in order, the book's identifier and dates masked."""
    digest = hashlib.sha256()
    with zipfile.ZipFile(path) as book:
        for entry in book.infolist():
            content = book.read(entry)
            content = UUID.sub(b"urn:uuid:masked", content)
            content = DATE.sub(rb"\1masked<", content)
            digest.update(entry.filename.encode() + b"\0" + content)
    return digest.hexdigest()


def text_digest(data):
    return hashlib.sha256(data).hexdigest()


def document_outputs(driver, work, name, document, spreads, zoom):
    """The digests of one document's outputs, by output name."""
    results = {}
    base = os.path.join(work, name)
    with open(base + ".layout.txt", "wb") as out:
        run(driver, "layout-dump", document, stdout=out)
    with open(base + ".layout.txt", "rb") as out:
        results[name + ".layout"] = text_digest(out.read())
    with open(base + ".exact.txt", "wb") as out:
        run(driver, "layout-dump", document, "--exact", stdout=out)
    with open(base + ".exact.txt", "rb") as out:
        results[name + ".exact"] = text_digest(out.read())
    for spread in spreads:
        png = "%s.spread%d.png" % (base, spread)
        run(driver, "render", document, "--spread", str(spread), "--zoom", str(zoom), png)
        with open(png, "rb") as image:
            results["%s.spread%d.png" % (name, spread)] = png_digest(image.read())
    run(driver, "export-pdf", document, base + ".pdf")
    with open(base + ".pdf", "rb") as pdf:
        results[name + ".pdf"] = pdf_digest(pdf.read())
    run(driver, "export-epub", document, base + ".epub")
    results[name + ".epub"] = epub_digest(base + ".epub")
    return results


def make_documents(driver, work):
    """The three documents: (name, file, spreads to render, zoom)."""
    book = os.path.join(work, "book.q7")
    run(driver, "gen-book", "--pages", "200", "--graphics", "20", book)

    imported = os.path.join(work, "styled-text.q7")
    styled = os.path.join(work, "styled.q7")
    run(driver, "import-text", os.path.join(HERE, "styled.txt"), imported)
    run(driver, "script", imported, os.path.join(HERE, "styled.script"), "--save", styled)

    plain = os.path.join(work, "wrapped-plain.q7")
    wrapped = os.path.join(work, "wrapped.q7")
    run(driver, "gen-book", "--pages", "4", "--graphics", "0", plain)
    run(driver, "script", plain, os.path.join(HERE, "wrapped.script"), "--save", wrapped)
    return [
        ("book", book, [1, 73, 144, 200], 1),
        ("styled", styled, [1], 2),
        ("wrapped", wrapped, [1, 2, 3], 1),
    ]


def read_expected():
    expected = {}
    with open(EXPECTED) as lines:
        for line in lines:
            line = line.strip()
            if line and not line.startswith("#"):
                name, digest = line.split()
                expected[name] = digest
    return expected


def write_expected(results):
    with open(EXPECTED, "w") as out:
        out.write("# The digests check_layout_outputs.py compares with; written by its --update.\n")
        for name in sorted(results):
            out.write("%s %s\n" % (name, results[name]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--update", action="store_true")
    arguments = parser.parse_args()

    shutil.rmtree(arguments.work, ignore_errors=True)
    os.makedirs(arguments.work)
    results = {}
    for name, document, spreads, zoom in make_documents(arguments.driver, arguments.work):
        results.update(document_outputs(arguments.driver, arguments.work, name, document, spreads, zoom))
    if arguments.update:
        write_expected(results)
        print("recorded %d digests in %s" % (len(results), EXPECTED))
        return 0
    expected = read_expected()
    changed = sorted(name for name in results if expected.get(name) != results[name])
    missing = sorted(name for name in expected if name not in results)
    for name in changed:
        print("changed: %s (expected %s, made %s)" % (name, expected.get(name, "nothing"), results[name]))
    for name in missing:
        print("not made: %s" % name)
    if changed or missing:
        print("the outputs are in %s; if the change is meant, run this again with --update" % arguments.work)
        return 1
    print("%d outputs as recorded" % len(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
