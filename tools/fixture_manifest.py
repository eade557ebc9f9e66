#!/usr/bin/env python3
"""Helper for tools/make-fixtures.sh (standard library only).

Sub-commands:
  content SEED SIZE            deterministic patterned bytes on stdout
  prose SEED SIZE [FROM [LEN]] deterministic text that xz squeezes to a few per cent
                               (only LEN bytes of it from byte FROM, when given)
  noise SEED SIZE              deterministic bytes that do not compress, on stdout
  image KIND STYLE W H         a small generated picture (png, bmp or ppm) on stdout
  wav HZ[,HZ...] MILLISECONDS  a small 8 kHz 8-bit mono tone on stdout
  plan SEED FILES CLUSTER RESIDENT
                               what tools/make-damaged-fixtures.sh writes and deletes on a
                               populated volume, one step a line (see populated_plan)
  write-prose ROOT             for each "PATH<TAB>SIZE" line on stdin, writes the prose of
                               seed PATH to ROOT/PATH (one process for thousands of files)
  manifest IMAGE NAME LEDGER   checks the unmounted IMAGE against what the build
                               recorded in LEDGER and prints the manifest
  verify IMAGE MANIFEST        checks an image against a committed manifest
  survivors BEFORE AFTER MANIFEST NAME
                               the manifest of AFTER, a damaged or reformatted copy of the
                               image BEFORE: MANIFEST's files, each flagged with what of
                               its record and data AFTER no longer holds
  fls-count IMAGE MANIFEST [SECTOR]
                               how many of MANIFEST's deleted and live files `fls -r -p`
                               lists at their paths (the volume at SECTOR of a disk)

The manifest is read by the C++ tests: TAB-separated records, '#' starts a
comment line.  Every number in it comes from the image itself, read with the
NTFS tools (ntfsinfo) and The Sleuth Kit (istat, icat, fls), never from what
the build merely intended.
"""

import hashlib
import math
import os
import random
import re
import struct
import subprocess
import sys
import zlib

# ---------------------------------------------------------------------------
# content


def content(seed: str, size: int) -> bytes:
    """Readable lines, every one different, so that any misplaced or missing
    sector changes the SHA-256 while xz still squeezes the text well."""
    out = bytearray()
    n = 0
    while len(out) < size:
        tag = hashlib.sha256(f"{seed}:{n}".encode()).hexdigest()[:16]
        out += f"{seed} line {n:06d} {tag}\n".encode()
        n += 1
    return bytes(out[:size])


PHRASES = [
    "the quick brown fox jumps over the lazy dog",
    "a record of the meeting held on the first day",
    "notes for the plan of the next release",
    "copy of the report sent to the office",
    "list of things to buy before the trip",
    "draft of the letter to the bank manager",
    "page from the journal of the north survey",
    "value of the order placed in the spring",
]


def prose(seed: str, size: int) -> bytes:
    """Numbered lines of one of eight phrases: each file differs from every other
    and every line from the next, yet xz keeps only a few per cent, so that a
    volume of thousands of files stays small when committed."""
    out = bytearray()
    state = int.from_bytes(hashlib.sha256(seed.encode()).digest()[:8], "little")
    n = 0
    while len(out) < size:
        state = (state * 6364136223846793005 + 1442695040888963407) & (2**64 - 1)
        out += f"{seed} {n:05d} {PHRASES[state >> 61]}\n".encode()
        n += 1
    return bytes(out[:size])


def noise(seed: str, size: int) -> bytes:
    """SHA-256 blocks chained from the seed: LZNT1 finds nothing to shrink."""
    out = bytearray()
    block = seed.encode()
    while len(out) < size:
        block = hashlib.sha256(block).digest()
        out += block
    return bytes(out[:size])


# ---------------------------------------------------------------------------
# pictures and sounds for the demo volume


def _lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


CAT = [
    "..........................",
    "...##..............##.....",
    "...###............###.....",
    "...####..........####.....",
    "...##################.....",
    "...##################.....",
    "...###..####..####.##.....",
    "...###..####..####.##.....",
    "...##################.....",
    "...########pp########.....",
    "...##################.....",
    "....################......",
    ".....##############.......",
    "..........................",
]


def picture(style: str, w: int, h: int):
    """Rows of (r, g, b) tuples."""
    rows = []
    for y in range(h):
        row = []
        fy = y / max(h - 1, 1)
        for x in range(w):
            fx = x / max(w - 1, 1)
            if style == "sunset":
                c = _lerp((40, 30, 90), (250, 140, 60), fy)
                if (fx - 0.5) ** 2 + ((fy - 0.7) * h / w) ** 2 < 0.02:
                    c = (255, 210, 80)
                if fy > 0.78:
                    c = _lerp((30, 60, 110), (10, 20, 50), (fy - 0.78) / 0.22)
            elif style == "beach":
                if fy < 0.45:
                    c = _lerp((120, 190, 240), (190, 230, 250), fy / 0.45)
                elif fy < 0.65 + 0.03 * math.sin(fx * 12):
                    c = (30, 120, 170)
                else:
                    c = (235, 215, 160)
            elif style == "mountains":
                c = _lerp((170, 200, 235), (230, 240, 250), fy)
                peak1 = 0.25 + abs(fx - 0.3) * 1.4
                peak2 = 0.35 + abs(fx - 0.75) * 1.2
                if fy > min(peak1, peak2):
                    c = (90, 100, 110) if fy > min(peak1, peak2) + 0.08 else (245, 245, 250)
                if fy > 0.85:
                    c = (70, 130, 60)
            elif style == "logo":
                d = math.hypot(fx - 0.5, (fy - 0.5) * h / w)
                c = (255, 255, 255)
                if d < 0.35:
                    c = (40, 110, 200)
                if d < 0.22:
                    c = (255, 255, 255)
                if abs(fx - 0.5) < 0.04 and abs(fy - 0.5) < 0.25:
                    c = (40, 110, 200)
            elif style == "cat":
                gy = y * len(CAT) // h
                gx = x * len(CAT[0]) // w
                ch = CAT[gy][gx]
                c = {"#": (70, 70, 70), "p": (240, 140, 160)}.get(ch, (250, 240, 220))
            else:  # "stripes"
                c = (200, 80, 60) if (x // 8 + y // 8) % 2 else (240, 220, 200)
            if style != "cat":
                # a little grain, like a photo, from a fixed hash of the position
                g = ((x * 73856093) ^ (y * 19349663)) % 7 - 3
                c = tuple(min(255, max(0, v + g)) for v in c)
            row.append(c)
        rows.append(row)
    return rows


def png(rows) -> bytes:
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bmp(rows) -> bytes:
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytes(v for (r, g, b) in row for v in (b, g, r))
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def ppm(rows) -> bytes:
    h, w = len(rows), len(rows[0])
    return f"P6\n{w} {h}\n255\n".encode() + bytes(v for row in rows for px in row for v in px)


def wav(freqs, ms: int) -> bytes:
    rate = 8000
    n = rate * ms // 1000
    per = n // len(freqs)
    samples = bytearray()
    for i in range(n):
        f = freqs[min(i // per, len(freqs) - 1)]
        fade = min(1.0, (n - i) / (rate * 0.05))
        samples.append(int(128 + 90 * fade * math.sin(2 * math.pi * f * i / rate)))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


# ---------------------------------------------------------------------------
# reading the image with the reference tools


class Fail(Exception):
    pass


def run(*args) -> bytes:
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise Fail(f"{' '.join(args)} failed: {r.stderr.decode(errors='replace').strip()}")
    return r.stdout


def text(*args) -> str:
    return run(*args).decode("utf-8", errors="replace")


ATTR_RE = re.compile(
    r"^Type: (\$\w+) \((\d+)-(\d+)\)\s+Name: (.*?)\s+(Resident|Non-Resident)((?:, \w+)*)\s+size: (\d+)")


class Record:
    """What `istat IMAGE RECORD` says about one MFT record."""

    def __init__(self, image, rec):
        out = text("istat", image, str(rec))
        self.rec = rec
        self.allocated = re.search(r"^Allocated (File|Directory)$", out, re.M) is not None
        self.directory = re.search(r"^(Not )?Allocated Directory$", out, re.M) is not None
        m = re.search(r"^Entry: \d+\s+Sequence: (\d+)", out, re.M)
        self.sequence = int(m.group(1))
        self.names = []  # (name, parent record)
        for block in out.split("$FILE_NAME Attribute Values:")[1:]:
            name = re.search(r"^Name: (.*)$", block, re.M).group(1)
            parent = int(re.search(r"^Parent MFT Entry: (\d+)", block, re.M).group(1))
            self.names.append((name, parent))
        self.attrs = []
        current = None
        for line in out.split("Attributes:", 1)[1].splitlines():
            m = ATTR_RE.match(line)
            if m:
                current = {
                    "type": m.group(1), "id": int(m.group(3)),
                    "name": None if m.group(4) == "N/A" else m.group(4),
                    "resident": m.group(5) == "Resident",
                    "flags": [f.strip() for f in m.group(6).split(",") if f.strip()],
                    "size": int(m.group(7)), "clusters": [],
                }
                self.attrs.append(current)
            elif current is not None and re.match(r"^[\d ]+$", line.strip() or "x"):
                current["clusters"] += [int(v) for v in line.split()]

    def data(self, name=None):
        for a in self.attrs:
            if a["type"] == "$DATA" and a["name"] == name:
                return a
        return None

    def streams(self):
        return [a for a in self.attrs if a["type"] == "$DATA" and a["name"]]


def runs_of(clusters):
    """[(lcn, count)] in VCN order; sparse clusters (istat prints 0) give lcn None."""
    runs = []
    for c in clusters:
        lcn = c if c != 0 else None
        if runs:
            last, n = runs[-1]
            if (lcn is None and last is None) or (lcn is not None and last is not None and lcn == last + n):
                runs[-1] = (last, n + 1)
                continue
        runs.append((lcn, 1))
    return runs


def is_fragmented(clusters):
    """True when data that is contiguous in the file is split on disk: some
    stretch between holes needs more than one run.  Holes alone do not count."""
    runs = runs_of(clusters)
    stretch = 0
    for lcn, _ in runs:
        if lcn is None:
            stretch = 0
        else:
            stretch += 1
            if stretch > 1:
                return True
    return False


def list_tail_notes(image, r, cluster_size):
    """Entries of a non-resident $ATTRIBUTE_LIST that lie in its clusters past the
    size its attribute gives: ntfs-3g cuts the size when it takes a name out of a
    file it deletes, but leaves the list's clusters as they were."""
    lists = [a for a in r.attrs if a["type"] == "$ATTRIBUTE_LIST" and not a["resident"]]
    if not lists or not lists[0]["clusters"]:
        return []
    size = lists[0]["size"]
    with open(image, "rb") as f:
        data = b""
        for c in lists[0]["clusters"]:
            f.seek(c * cluster_size)
            data += f.read(cluster_size)
    notes, at = [], size
    while at + 0x1A <= len(data):
        kind, length = struct.unpack_from("<IH", data, at)
        if kind == 0 or length < 0x1A or at + length > len(data):
            break
        vcn, ref = struct.unpack_from("<QQ", data, at + 8)
        notes.append(f"record {r.rec}: its attribute list ends at byte {size}, yet byte {at} of its "
                     f"clusters still holds an entry for type {kind:#x} from VCN {vcn} in record "
                     f"{ref & 0xFFFFFFFFFFFF} (sequence {ref >> 48})")
        at += length
    return notes


def sha_of(image, addr):
    return hashlib.sha256(run("icat", image, addr)).hexdigest()


def allocated_clusters(image):
    """The clusters The Sleuth Kit reads as allocated ($Bitmap), from `blkls -a -l`."""
    found = set()
    for line in text("blkls", "-a", "-l", image).splitlines():
        m = re.match(r"^(\d+)\|a$", line)
        if m:
            found.add(int(m.group(1)))
    return found


def overwritten_bytes(clusters, size, cluster_size, allocated):
    """Bytes of a deleted file whose clusters are allocated now; holes take none."""
    taken = 0
    for vcn, lcn in enumerate(clusters):
        if lcn != 0 and lcn in allocated:
            taken += max(0, min((vcn + 1) * cluster_size, size) - vcn * cluster_size)
    return taken


def mime_of(data):
    return subprocess.run(["file", "-b", "--mime-type", "-"], input=data,
                          stdout=subprocess.PIPE, check=True).stdout.decode().strip()


OVERWRITE_FLAGS = ("overwritten", "partly-overwritten", "content-mismatch")


def geometry(image):
    with open(image, "rb") as f:
        boot = f.read(512)
    if boot[3:11] != b"NTFS    ":
        raise Fail(f"{image}: no NTFS boot sector")
    bps = struct.unpack_from("<H", boot, 0x0B)[0]
    spc = boot[0x0D]
    total = struct.unpack_from("<Q", boot, 0x28)[0]
    boot_mft = struct.unpack_from("<Q", boot, 0x30)[0]
    boot_mirr = struct.unpack_from("<Q", boot, 0x38)[0]

    info = text("ntfsinfo", "-m", image)
    mft_lcn = int(re.search(r"LCN of Data Attribute for FILE_MFT: (\d+)", info).group(1))
    rec_size = int(re.search(r"MFT Record Size: (\d+)", info).group(1))
    if mft_lcn != boot_mft:
        raise Fail(f"ntfsinfo says $MFT at {mft_lcn}, boot sector says {boot_mft}")
    mirr_lcn = int(re.search(r"LCN of Data Attribute for File_MFTMirr: (\d+)", info).group(1))
    if mirr_lcn != boot_mirr:
        raise Fail(f"ntfsinfo says $MFTMirr at {mirr_lcn}, boot sector says {boot_mirr}")

    fs = text("fsstat", image)
    if int(re.search(r"^Sector Size: (\d+)", fs, re.M).group(1)) != bps:
        raise Fail("fsstat disagrees on the sector size")
    if int(re.search(r"^Cluster Size: (\d+)", fs, re.M).group(1)) != bps * spc:
        raise Fail("fsstat disagrees on the cluster size")
    last = int(re.search(r"^Total Sector Range: 0 - (\d+)", fs, re.M).group(1))
    if last + 1 != total:
        raise Fail(f"fsstat's last sector {last} is not total_sectors-1 ({total})")
    if int(re.search(r"^Size of MFT Entries: (\d+)", fs, re.M).group(1)) != rec_size:
        raise Fail("fsstat disagrees on the MFT record size")

    # The runs of $MFT's $DATA as its mapping pairs hold them (ntfsinfo). istat
    # lists clusters only as far as the data size reaches and prints 0 after
    # that, so its list must be a prefix of these runs.
    dump = text("ntfsinfo", "-i", "0", "-v", image)
    sect = dump.split("Dumping attribute $DATA", 1)[1].split("Dumping attribute", 1)[0]
    extents = [(int(l, 16), int(n, 16)) for _, l, n in
               re.findall(r"^\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)$", sect, re.M)]
    mft_size = int(re.search(r"Data size:\s+(\d+)", sect).group(1))
    mapped = [lcn + i for lcn, n in extents for i in range(n)]
    listed = [c for c in Record(image, 0).data()["clusters"] if c != 0]
    if mapped[:len(listed)] != listed or len(listed) * bps * spc < mft_size:
        raise Fail(f"istat and ntfsinfo disagree on $MFT's clusters: {listed} vs {extents}")
    return {"bytes_per_sector": bps, "sectors_per_cluster": spc, "total_sectors": total,
            "mft_cluster": mft_lcn, "mftmirr_cluster": mirr_lcn,
            "mft_record_size": rec_size, "mft_extent": extents,
            "mft_size": mft_size,
            "image_bytes": os.path.getsize(image)}


def fls_deleted(image):
    """{record: [path, ...]} for the deleted names `fls -r -d -p` lists; names
    it could not place come as /$OrphanFiles/NAME."""
    found = {}
    for line in text("fls", "-r", "-d", "-p", image).splitlines():
        m = re.match(r"^\S+ \* (\d+)(?:-\d+-\d+)?(?:\(realloc\))?:\t(.*)$", line)
        if m and not m.group(2).startswith("$OrphanFiles/OrphanFile-"):
            found.setdefault(int(m.group(1)), []).append("/" + m.group(2))
    return found


# ---------------------------------------------------------------------------
# ledger -> manifest

FLAG_ORDER = ["resident", "nonresident", "fragmented", "sparse", "compressed", "attribute-list",
              "name-lost", "named-stream", "empty",
              "overwritten", "partly-overwritten", "overwritten-bytes", "content-mismatch",
              "dos-alias", "in-deleted-folder", "parent-reused", "record-reused"]


def sort_flags(flags):
    def key(f):
        return FLAG_ORDER.index(f.split("=")[0])
    return ",".join(sorted(set(flags), key=key)) or "-"


def read_ledger(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                entries.append(line.split("\t"))
    return entries


def check_live_file(image, r, f, parent, flags):
    """Checks a file still in use against the image (allocated, its name under its
    folder, size and content by icat) and adds its layout flags; returns problems."""
    problems = []
    base = f["path"].rsplit("/", 1)[1]
    d = r.data()
    if not r.allocated or r.directory or base not in [n for n, _ in r.names]:
        return [f"live file {f['path']}: record {f['rec']} is not that file in use"]
    if d is None:
        return [f"live file {f['path']}: record {f['rec']} has no unnamed $DATA"]
    flags.append("resident" if d["resident"] else "nonresident")
    if not d["resident"] and is_fragmented(d["clusters"]):
        flags.append("fragmented")
    if f["size"] == 0:
        flags.append("empty")
    if d["size"] != f["size"]:
        problems.append(f"{f['path']}: istat size {d['size']} != {f['size']}")
    if sha_of(image, str(f["rec"])) != f["sha"]:
        problems.append(f"{f['path']}: icat content differs from the file written")
    if parent is None:
        problems.append(f"{f['path']}: its folder is not in the ledger")
    elif any(p != parent["rec"] for _, p in r.names):
        problems.append(f"{f['path']}: $FILE_NAME parent is not record {parent['rec']}")
    for want in f["expect"]:
        if want not in flags:
            problems.append(f"{f['path']}: expected {want}, image shows {sort_flags(flags)}")
    return problems


def build(image, name, ledger_path):
    ledger = read_ledger(ledger_path)
    geo = geometry(image)
    folders = {}   # path -> {"rec", "flags"}
    reused = {}    # folder record -> path of the plain file now in it
    files, streams, notes = [], [], []
    aliases = {}   # path -> DOS name it had while it was live
    types = {}     # record -> libmagic's type of the file before it was deleted
    for e in ledger:
        kind = e[0]
        if kind == "folder":
            _, rec, flags, path = e
            folders[path] = {"rec": int(rec), "flags": flags.split(",")}
        elif kind in ("file", "live"):
            _, rec, size, sha, expect, path = e
            files.append({"rec": int(rec), "size": int(size), "sha": sha, "live": kind == "live",
                          "expect": [] if expect == "-" else expect.split(","), "path": path})
        elif kind == "stream":
            _, rec, size, sha, sname = e
            streams.append({"rec": int(rec), "size": int(size), "sha": sha, "name": sname})
        elif kind == "reuse":
            _, rec, newpath = e
            reused[int(rec)] = newpath
        elif kind == "alias":
            _, path, alias = e
            aliases[path] = alias
        elif kind == "note":
            notes.append(e[1])
        elif kind == "type":
            types[int(e[1])] = e[2]
        else:
            raise Fail(f"unknown ledger entry {e}")

    problems = []
    by_rec = {f["rec"]: f for f in folders.values()}
    for path, fo in sorted(folders.items(), key=lambda kv: kv[1]["rec"]):
        r = Record(image, fo["rec"])
        base = "." if path == "/" else path.rsplit("/", 1)[1]
        if "live" in fo["flags"]:
            if not (r.allocated and r.directory and base in [n for n, _ in r.names]):
                problems.append(f"live folder {path}: record {fo['rec']} is not that folder")
        else:
            if fo["rec"] in reused:
                newbase = reused[fo["rec"]].rsplit("/", 1)[1]
                if not (r.allocated and not r.directory and newbase in [n for n, _ in r.names]):
                    problems.append(f"folder {path}: record {fo['rec']} does not hold {reused[fo['rec']]}")
                fo["flags"].append("reused")
            elif r.allocated or not r.directory or base not in [n for n, _ in r.names]:
                problems.append(f"deleted folder {path}: record {fo['rec']} is no longer its record")
        alias = aliases.get(path)
        if alias is not None:
            if alias in [x for x, _ in r.names]:
                fo["flags"].append("dos-alias=" + alias)
            elif "live" in fo["flags"]:
                problems.append(f"live folder {path}: no DOS name {alias} in record {fo['rec']}")
            else:
                notes.append(f"{path} had the DOS name {alias}; ntfs-3g took that $FILE_NAME out "
                             f"of record {fo['rec']} when deleting it")

    fls = fls_deleted(image)
    allocated = allocated_clusters(image)
    cluster_size = geo["bytes_per_sector"] * geo["sectors_per_cluster"]
    for f in files:
        r = Record(image, f["rec"])
        base = f["path"].rsplit("/", 1)[1]
        parent_path = f["path"].rsplit("/", 1)[0] or "/"
        flags = []
        if f["live"]:
            problems += check_live_file(image, r, f, folders.get(parent_path), flags)
            f["flags"] = sort_flags(flags)
            continue
        own = (not r.allocated) and base in [n for n, _ in r.names]
        if not own and not r.allocated and not r.names and r.data() is not None:
            # ntfs-3g takes the names that lie in extension records out of a file it
            # deletes (the base record keeps its last name only when it lies there),
            # while the data in the base record stays
            flags += ["resident" if r.data()["resident"] else "nonresident", "name-lost"]
            if any(a["type"] == "$ATTRIBUTE_LIST" for a in r.attrs):
                flags.append("attribute-list")
            if not r.data()["resident"] and is_fragmented(r.data()["clusters"]):
                flags.append("fragmented")
            if r.data()["size"] != f["size"]:
                problems.append(f"{f['path']}: istat size {r.data()['size']} != {f['size']}")
            icat = run("icat", image, str(f["rec"]))
            notes.append(f"record {f['rec']} ({f['path']}) lost its name with its extension record; "
                         f"icat gives {len(icat)} of its {f['size']} bytes, SHA-256 {hashlib.sha256(icat).hexdigest()}")
            notes += list_tail_notes(image, r, cluster_size)
        elif not own:
            flags.append("record-reused")
        else:
            d = r.data()
            if d is None:
                problems.append(f"{f['path']}: record {f['rec']} has no unnamed $DATA")
                continue
            flags.append("resident" if d["resident"] else "nonresident")
            if not d["resident"] and is_fragmented(d["clusters"]):
                flags.append("fragmented")
            if "Sparse" in d["flags"]:
                flags.append("sparse")
            if "Compressed" in d["flags"]:
                flags.append("compressed")
            if any(a["type"] == "$ATTRIBUTE_LIST" for a in r.attrs):
                flags.append("attribute-list")
            if r.streams():
                flags.append("named-stream")
            if d["size"] != f["size"]:
                problems.append(f"{f['path']}: istat size {d['size']} != {f['size']}")
            taken = 0 if d["resident"] else overwritten_bytes(d["clusters"], d["size"], cluster_size, allocated)
            got = sha_of(image, str(f["rec"]))
            if taken > 0:
                flags += ["overwritten" if taken >= d["size"] else "partly-overwritten",
                          f"overwritten-bytes={taken}"]
                if got == f["sha"]:
                    problems.append(f"{f['path']}: {taken} bytes in allocated clusters, yet icat gives the file written")
                notes.append(f"{f['path']}: blkls -a counts {taken} of its {d['size']} bytes in allocated clusters")
            elif got != f["sha"] and f["rec"] in types:
                now = mime_of(run("icat", image, str(f["rec"]))[:1024])
                if now == types[f["rec"]]:
                    problems.append(f"{f['path']}: content changed, but it still reads as {now}")
                flags.append("content-mismatch")
                notes.append(f"{f['path']} was {types[f['rec']]}; its clusters are free, and its first bytes now read as {now}")
            elif got != f["sha"]:
                problems.append(f"{f['path']}: icat content {got} differs from the file written")
            names = [n for n, _ in r.names]
            for alias in names:
                if alias != base:
                    flags.append("dos-alias=" + alias)
            alias = aliases.get(f["path"])
            if alias is not None and alias not in names:
                notes.append(f"{f['path']} had the DOS name {alias}; ntfs-3g took that $FILE_NAME "
                             f"out of record {f['rec']} when deleting it")
            parent = folders.get(parent_path)
            if parent is None:
                problems.append(f"{f['path']}: folder {parent_path} is not in the ledger")
            else:
                if any(p != parent["rec"] for _, p in r.names):
                    problems.append(f"{f['path']}: $FILE_NAME parent is not record {parent['rec']}")
                if "deleted" in parent["flags"]:
                    flags.append("in-deleted-folder")
                if "reused" in parent["flags"]:
                    flags.append("parent-reused")
            for s in streams:
                if s["rec"] == f["rec"]:
                    a = r.data(s["name"])
                    if a is None:
                        problems.append(f"{f['path']}: stream {s['name']} missing")
                        continue
                    sgot = sha_of(image, f"{f['rec']}-128-{a['id']}")
                    if a["size"] != s["size"] or sgot != s["sha"]:
                        problems.append(f"{f['path']}:{s['name']} differs from what was written")
            for a in r.streams():
                if not any(s["rec"] == f["rec"] and s["name"] == a["name"] for s in streams):
                    problems.append(f"{f['path']}: stream {a['name']} not in the ledger")
        if f["size"] == 0:
            flags.append("empty")
        for want in f["expect"]:
            if want == "intact":
                if any(o in flags for o in OVERWRITE_FLAGS):
                    problems.append(f"{f['path']}: expected intact, image shows {sort_flags(flags)}")
            elif want not in flags:
                problems.append(f"{f['path']}: expected {want}, image shows {sort_flags(flags)}")
        f["flags"] = sort_flags(flags)
        f["sequence"] = r.sequence

    if problems:
        raise Fail("\n".join(problems))

    out = []
    w = out.append
    w(f"# Velmora NTFS fixture '{name}', made by tools/make-fixtures.sh with mkntfs and ntfs-3g.")
    w("# TAB-separated. Geometry comes from the boot sector, checked against fsstat and ntfsinfo;")
    w("# record numbers are the ntfs-3g inode numbers before deletion, checked with istat after")
    w("# unmounting; every SHA-256 was checked again with icat on the unmounted image.")
    w(f"volume\t{name}")
    w(f"bytes_per_sector\t{geo['bytes_per_sector']}")
    w(f"sectors_per_cluster\t{geo['sectors_per_cluster']}")
    w(f"# total_sectors is the 64-bit boot sector field at 0x28; fsstat's 'Total Sector Range' is")
    w(f"# 0 - {geo['total_sectors'] - 1}. The image file holds {geo['image_bytes'] // geo['bytes_per_sector']} sectors: "
      "the last one, outside the volume, carries the backup boot sector.")
    w(f"total_sectors\t{geo['total_sectors']}")
    w(f"mft_cluster\t{geo['mft_cluster']}")
    w(f"mftmirr_cluster\t{geo['mftmirr_cluster']}")
    w(f"mft_record_size\t{geo['mft_record_size']}")
    w("# runs of record 0's $DATA (LCN, cluster count) in order, as its mapping pairs hold them")
    w(f"# (ntfsinfo -i 0 -v); $MFT's data size is {geo['mft_size']} bytes = "
      f"{geo['mft_size'] // geo['mft_record_size']} records; istat lists only that much")
    first = 0
    cluster = geo["bytes_per_sector"] * geo["sectors_per_cluster"]
    for lcn, count in geo["mft_extent"]:
        w(f"mft_extent\t{lcn}\t{count}")
        end = min(first + count * cluster, geo["mft_size"])
        if len(geo["mft_extent"]) > 1 and end > first:
            rs = geo["mft_record_size"]
            w(f"#   $MFT bytes {first}-{end - 1}: records {first // rs}-{(end - 1) // rs}")
        first += count * cluster
    for n in notes:
        w(f"# {n}")
    with_live = any(f["live"] for f in files)
    if with_live:
        w("# file RECORD SIZE SHA256 FLAGS PATH STATE  (STATE: deleted, or live for a file still in use)")
    else:
        w("# file RECORD SIZE SHA256 FLAGS PATH  (deleted files)")
    for f in sorted(files, key=lambda f: f["rec"]):
        state = ("\tlive" if f["live"] else "\tdeleted") if with_live else ""
        w(f"file\t{f['rec']}\t{f['size']}\t{f['sha']}\t{f['flags']}\t{f['path']}{state}")
        for s in streams:
            if s["rec"] == f["rec"]:
                w(f"stream\t{s['rec']}\t{s['size']}\t{s['sha']}\t{s['name']}")
    w("# folder RECORD FLAGS PATH")
    for path, fo in sorted(folders.items(), key=lambda kv: kv[1]["rec"]):
        w(f"folder\t{fo['rec']}\t{sort_folder_flags(fo['flags'])}\t{path}")
    w("# what `fls -r -d -p` shows of the deleted files:")
    for f in sorted((f for f in files if not f["live"]), key=lambda f: f["rec"]):
        paths = fls.get(f["rec"], [])
        if f["path"] in paths:
            how = "at its path"
        elif paths:
            how = "only as " + ", ".join(paths)
        else:
            how = "not at all"
        w(f"#   {f['rec']}\t{how}\t{f['path']}")
    return "\n".join(out) + "\n"


def sort_folder_flags(flags):
    order = ["live", "deleted", "reused", "dos-alias"]
    return ",".join(sorted(set(flags), key=lambda f: order.index(f.split("=")[0])))


# ---------------------------------------------------------------------------
# verify a committed manifest against its image


def verify(image, manifest):
    geo = geometry(image)
    problems = []
    extents = []
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            e = line.split("\t")
            k = e[0]
            if k in ("bytes_per_sector", "sectors_per_cluster", "total_sectors",
                     "mft_cluster", "mftmirr_cluster", "mft_record_size"):
                if int(e[1]) != geo[k]:
                    problems.append(f"{k}: manifest {e[1]}, image {geo[k]}")
            elif k == "mft_extent":
                extents.append((int(e[1]), int(e[2])))
            elif k == "file" and e[6:7] == ["live"]:
                rec, size, sha, path = int(e[1]), int(e[2]), e[3], e[5]
                r = Record(image, rec)
                if not r.allocated or r.data() is None or sha_of(image, str(rec)) != sha:
                    problems.append(f"live file {path}: record {rec} is not in use with its content")
            elif k == "file":
                rec, size, sha, flags, path = int(e[1]), int(e[2]), e[3], e[4], e[5]
                if "record-reused" in flags:
                    continue
                if "name-lost" in flags:
                    d = Record(image, rec).data()
                    if d is None or d["size"] != size:
                        problems.append(f"{path}: record {rec} lost its data")
                    continue
                r = Record(image, rec)
                changed = any(o in flags.split(",") for o in OVERWRITE_FLAGS)
                if r.allocated:
                    problems.append(f"{path}: record {rec} is allocated")
                elif r.data() is None or r.data()["size"] != size or (not changed and sha_of(image, str(rec)) != sha):
                    problems.append(f"{path}: content of record {rec} differs")
            elif k == "stream":
                rec, size, sha, name = int(e[1]), int(e[2]), e[3], e[4]
                a = Record(image, rec).data(name)
                if a is None or a["size"] != size or sha_of(image, f"{rec}-128-{a['id']}") != sha:
                    problems.append(f"stream {name} of record {rec} differs")
            elif k == "folder":
                rec, flags, path = int(e[1]), e[2].split(","), e[3]
                r = Record(image, rec)
                if "live" in flags and not (r.allocated and r.directory):
                    problems.append(f"live folder {path} (record {rec}) is not allocated")
                if "deleted" in flags and "reused" not in flags and r.allocated:
                    problems.append(f"deleted folder {path} (record {rec}) is allocated")
                if "reused" in flags and not (r.allocated and not r.directory):
                    problems.append(f"reused folder record {rec} does not hold a plain file")
            elif k not in ("volume", "partition_table", "volume_start", "disk_bytes"):
                problems.append(f"unknown manifest line: {line}")
    if extents != geo["mft_extent"]:
        problems.append(f"mft_extent: manifest {extents}, image {geo['mft_extent']}")
    if problems:
        raise Fail("\n".join(problems))


# ---------------------------------------------------------------------------
# a populated volume: the plan of what to write and delete

# Folders in the order they are made, so that their records lie lowest in the MFT;
# the ones marked True are deleted with everything in them.
POPULATED_FOLDERS = [
    ("/Documents", False), ("/Documents/Letters", False), ("/Documents/Reports", False),
    ("/Documents/Reports/2023", False), ("/Documents/Reports/2024", False),
    ("/Photos", False), ("/Photos/Trips", False), ("/Photos/Trips/Coast", False),
    ("/Photos/Trips/Coast/Day 1", False), ("/Projects", False), ("/Projects/app", False),
    ("/Projects/app/src", False), ("/Projects/app/src/core", False), ("/Projects/app/docs", False),
    ("/Projects/old-site", True), ("/Projects/old-site/css", True),
    ("/Music", False), ("/Notes", False), ("/Mail", False),
    ("/Archive", False), ("/Archive/2019", True), ("/Archive/2019/Q1", True),
    ("/Backup", True), ("/Backup/drive-c", True), ("/Backup/drive-c/Users", True),
    ("/Backup/drive-c/Users/Anna", True),
]
POPULATED_WORDS = ["notes", "report", "invoice", "draft", "photo", "letter", "budget", "list",
                   "minutes", "summary", "log", "copy"]


def populated_plan(seed: str, files: int, cluster: int, resident: float):
    """Steps, one tuple each: ("dir", PATH), ("file", PATH, SIZE), ("start", PATH, SIZE,
    CHUNK) and ("finish", PATH, SIZE, CHUNK) for a file whose first CHUNK bytes are written
    before the other files and the rest after them, so that it ends up fragmented,
    ("remount",), ("delete", PATH, EXPECTED_FLAGS) and ("rmdir", PATH). About two thirds of the files are deleted: all in the deleted folders and
    some from every other folder. Sizes run from 0 to 300 KiB, a share `resident` of
    them small enough to stay in the record."""
    rng = random.Random(seed)
    steps = [("dir", path) for path, _ in POPULATED_FOLDERS]
    doomed_folders = {path for path, gone in POPULATED_FOLDERS if gone}
    folders = ["/"] + [path for path, _ in POPULATED_FOLDERS]

    def size_of():
        x = rng.random()
        if x < 0.05:
            return 0
        if x < resident:
            return 1 + int(rng.random() * 690)
        if x < resident + (1 - resident) * 0.45:
            return 700 + int(rng.random() * (cluster - 700))
        if x < 0.975:
            return cluster + 1 + int(rng.random() * (min(14 * cluster, 240000) - cluster))
        return 60000 + int(rng.random() * 240000)

    placed = []
    for i in range(files):
        folder = folders[int(rng.random() * len(folders))]
        word = POPULATED_WORDS[int(rng.random() * len(POPULATED_WORDS))]
        path = f"{folder.rstrip('/')}/{word}-{i:04d}.txt"
        placed.append(path)
    # ntfs-3g puts a file's later clusters right behind its earlier ones when they are
    # free, so only files grown after others have taken those clusters are fragmented
    chunk = cluster if cluster >= 16384 else 2 * cluster
    grown = placed[:8]
    for k, path in enumerate(grown):
        steps.append(("start", path, (3 + k % 3) * chunk + 100 * k, chunk))
    for path in placed[len(grown):]:
        steps.append(("file", path, size_of()))
    for k, path in enumerate(grown):
        steps.append(("finish", path, (3 + k % 3) * chunk + 100 * k, chunk))
    steps.append(("remount",))
    special = set(grown)
    for path in placed:
        folder = path.rsplit("/", 1)[0] or "/"
        if folder in doomed_folders or rng.random() < 0.55:
            steps.append(("delete", path, "nonresident,fragmented" if path in special else "-"))
    for path, gone in reversed(POPULATED_FOLDERS):
        if gone:
            steps.append(("rmdir", path))
    return steps


# ---------------------------------------------------------------------------
# damaged and reformatted copies


def manifest_lines(manifest):
    with open(manifest, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f]


def record_offsets(lines):
    """{record: byte offset} through the manifest's MFT extents, and the record size."""
    fields = {}
    extents = []
    for line in lines:
        e = line.split("\t")
        if e[0] == "mft_extent":
            extents.append((int(e[1]), int(e[2])))
        elif len(e) == 2 and not line.startswith("#"):
            fields[e[0]] = e[1]
    cluster = int(fields["bytes_per_sector"]) * int(fields["sectors_per_cluster"])
    size = int(fields["mft_record_size"])

    def offset(rec):
        byte = rec * size
        for lcn, count in extents:
            if byte < count * cluster:
                return lcn * cluster + byte
            byte -= count * cluster
        raise Fail(f"record {rec} lies past the MFT's extents")
    return offset, size, cluster


def same_bytes(a, b, offset, length):
    a.seek(offset)
    b.seek(offset)
    return a.read(length) == b.read(length)


def survivors(before, after, manifest, name):
    """MANIFEST rewritten for AFTER: each file gains record-lost when its record's bytes
    differ from BEFORE's, data-overwritten when a byte of its data's clusters does."""
    lines = manifest_lines(manifest)
    offset, rec_size, cluster = record_offsets(lines)
    out = [f"# {name}: {os.path.basename(before)} after the change below; the files, folders and",
           "# geometry are those of the volume before it. Flags added by comparing the two images:",
           "# record-lost (the file's MFT record no longer holds its bytes), data-overwritten",
           "# (a cluster of its data no longer does)."]
    lost = overwritten = 0
    with open(before, "rb") as a, open(after, "rb") as b:
        for line in lines:
            e = line.split("\t")
            if e[0] == "volume":
                out.append(f"volume\t{name}")
                continue
            if e[0] != "file":
                out.append(line)
                continue
            rec, size = int(e[1]), int(e[2])
            flags = [] if e[4] == "-" else e[4].split(",")
            if not same_bytes(a, b, offset(rec), rec_size):
                flags.append("record-lost")
                lost += 1
            d = Record(before, rec).data()
            if d is not None and not d["resident"]:
                clusters = [c for c in d["clusters"][:(size + cluster - 1) // cluster] if c != 0]
                if any(not same_bytes(a, b, c * cluster, cluster) for c in clusters):
                    flags.append("data-overwritten")
                    overwritten += 1
            e[4] = ",".join(flags) or "-"
            out.append("\t".join(e))
    out.insert(4, f"# {lost} records lost, {overwritten} files with data overwritten")
    return "\n".join(out) + "\n"


FLS_RE = re.compile(r"^\S+ (\* )?(\d+)(?:-\d+-\d+)?(?:\(realloc\))?:\t(.*)$")


def fls_count(image, manifest, sector=None):
    """One line: how many of the manifest's deleted and live files `fls -r -p` lists
    at their full paths, or why fls lists nothing."""
    files = [line.split("\t") for line in manifest_lines(manifest) if line.startswith("file\t")]
    args = ["fls", "-r", "-p"] + (["-o", str(sector)] if sector is not None else []) + [image]
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        why = (r.stderr.decode(errors="replace").strip().splitlines() or ["no reason given"])[0]
        return f"{' '.join(args[:-1])}: fails ({why})"
    listed = set()
    for line in r.stdout.decode("utf-8", errors="replace").splitlines():
        m = FLS_RE.match(line)
        if m:
            listed.add((int(m.group(2)), "/" + m.group(3), m.group(1) is not None))
    counts = {}
    for e in files:
        live = e[6:7] == ["live"]
        total, found = counts.get(live, (0, 0))
        counts[live] = (total + 1, found + ((int(e[1]), e[5], not live) in listed))
    dt, df = counts.get(False, (0, 0))
    lt, lf = counts.get(True, (0, 0))
    return f"{' '.join(args[:-1])}: lists {df} of {dt} deleted and {lf} of {lt} live files at their paths"


def main(argv):
    cmd = argv[1] if len(argv) > 1 else ""
    try:
        if cmd == "content":
            sys.stdout.buffer.write(content(argv[2], int(argv[3])))
        elif cmd == "prose":
            start = int(argv[4]) if len(argv) > 4 else 0
            end = start + int(argv[5]) if len(argv) > 5 else None
            sys.stdout.buffer.write(prose(argv[2], int(argv[3]))[start:end])
        elif cmd == "noise":
            sys.stdout.buffer.write(noise(argv[2], int(argv[3])))
        elif cmd == "image":
            kind, style, w, h = argv[2], argv[3], int(argv[4]), int(argv[5])
            rows = picture(style, w, h)
            sys.stdout.buffer.write({"png": png, "bmp": bmp, "ppm": ppm}[kind](rows))
        elif cmd == "wav":
            sys.stdout.buffer.write(wav([float(v) for v in argv[2].split(",")], int(argv[3])))
        elif cmd == "manifest":
            sys.stdout.write(build(argv[2], argv[3], argv[4]))
        elif cmd == "verify":
            verify(argv[2], argv[3])
        elif cmd == "plan":
            for step in populated_plan(argv[2], int(argv[3]), int(argv[4]), float(argv[5])):
                print("\t".join(str(v) for v in step))
        elif cmd == "write-prose":
            for line in sys.stdin:
                path, size = line.rstrip("\n").split("\t")
                with open(argv[2] + path, "wb") as f:
                    f.write(prose(path, int(size)))
        elif cmd == "survivors":
            sys.stdout.write(survivors(argv[2], argv[3], argv[4], argv[5]))
        elif cmd == "fls-count":
            print(fls_count(argv[2], argv[3], int(argv[4]) if len(argv) > 4 else None))
        else:
            sys.stderr.write(__doc__)
            return 2
    except Fail as e:
        sys.stderr.write(f"fixture_manifest {cmd}: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
