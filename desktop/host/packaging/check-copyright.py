#!/usr/bin/python3
"""Checks a copyright file against the machine-readable format (DEP-5), read by python3-debian's
parser in strict mode: every Files paragraph names its files, holders and licence, and every licence
it names has its text in a stand-alone License paragraph, used at least once."""
import re
import sys

from debian import copyright


def names(synopsis):
    return [n.strip() for n in re.split(r"\s+(?:or|and)\s+|,", synopsis) if n.strip()]


def problems(path):
    with open(path, encoding="utf-8") as f:
        doc = copyright.Copyright(f, strict=True)
    out = []
    if not doc.header.upstream_name:
        out.append("the header has no Upstream-Name")
    used = {}
    for p in doc.all_files_paragraphs():
        where = "Files: " + " ".join(p.files)
        if not p.copyright or not p.copyright.strip():
            out.append(f"{where}: no Copyright")
        if p.license is None or not p.license.synopsis:
            out.append(f"{where}: no License")
            continue
        if p.license.text.strip():
            out.append(f"{where}: licence text belongs in a stand-alone License paragraph")
        for n in names(p.license.synopsis):
            used.setdefault(n.lower(), where)
    texts = {}
    for p in doc.all_license_paragraphs():
        name = p.license.synopsis
        if name.lower() in texts:
            out.append(f"License: {name} is given twice")
        texts[name.lower()] = p.license.text
        if not p.license.text.strip():
            out.append(f"License: {name} has no text")
        if name.lower() not in used:
            out.append(f"License: {name} is used by no Files paragraph")
    for n, where in used.items():
        if n not in texts:
            out.append(f"{where}: the licence {n} has no License paragraph")
    return doc, out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check-copyright.py <copyright file>")
    try:
        doc, found = problems(sys.argv[1])
    except (copyright.Error, ValueError) as e:
        sys.exit(f"{sys.argv[1]}: not a machine-readable copyright file: {e}")
    for line in found:
        print(f"{sys.argv[1]}: {line}")
    if found:
        sys.exit(1)
    print(f"{sys.argv[1]}: {len(list(doc.all_files_paragraphs()))} Files paragraphs, "
          f"{len(list(doc.all_license_paragraphs()))} licences")


if __name__ == "__main__":
    main()
