#!/usr/bin/env python3
"""Compares two folders of PNG pictures pixel by pixel, as a change that must leave the pictures
alone is checked: render the gallery before and after it, then

    scripts/compare-pictures.py BEFORE_DIR AFTER_DIR

Prints each picture that differs with its count of differing pixels, then a total; exits 1 when
a picture differs or is missing. Identical files are not decoded (8-bit PNGs, no extra module)."""
import os, sys, struct, zlib

def decode(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8
            bpp = {2: 3, 6: 4, 0: 1, 4: 2}[ctype]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    out = bytearray(h * stride)
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride): line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride): line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride): line[i] = (line[i] + ((line[i - bpp] if i >= bpp else 0) + prev[i]) // 2) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return w, h, bpp, bytes(out)

before, after = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(before))
missing = sorted(set(names) - set(os.listdir(after)))
total, differing = 0, 0
for name in names:
    if name in missing: continue
    a, b = open(os.path.join(before, name), "rb").read(), open(os.path.join(after, name), "rb").read()
    if a == b: continue
    wa, ha, pa, da = decode(os.path.join(before, name))
    wb, hb, pb, db = decode(os.path.join(after, name))
    if (wa, ha, pa) != (wb, hb, pb):
        print(f"{name}: size {wa}x{ha}/{pa} -> {wb}x{hb}/{pb}"); differing += 1; continue
    n = sum(1 for i in range(0, len(da), pa) if da[i:i + pa] != db[i:i + pa])
    if n:
        print(f"{name}: {n} differing pixels"); differing += 1; total += n
print(f"{len(names)} pictures, {len(missing)} missing, {differing} differ, {total} differing pixels")
sys.exit(1 if differing or missing else 0)
