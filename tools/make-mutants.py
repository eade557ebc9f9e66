#!/usr/bin/env python3
"""Writes damaged copies of an NTFS fixture volume, one change each, for the damaged-volume tests.

    make-mutants.py IMAGE MANIFEST OUTDIR [--family NAME]... [--flips N] [--seed N] [--first N --count N]
    make-mutants.py --deep-chain OUTDIR [--depth N]
    make-mutants.py --families

Each mutant NAME.img (written sparse) gets NAME.tsv beside it, one line of four fields:

    NAME.img <TAB> family <TAB> affects <TAB> what was changed

`affects` names the deleted files of the original (their record numbers, as the manifest
gives them, comma-separated) that the change may affect: their record, a folder record on
their path, or their data was touched. "all" means any of them, "-" none. Every other
deleted file must come through untouched.

Bytes inside a file record are patched the way NTFS stores them: a byte that the update
sequence covers (the last two of each 512-byte stride) goes into its entry of the update
sequence array, so after the fixups the record reads as intended and is damaged only
there. The fixup mutants patch the raw bytes on purpose.

--deep-chain writes a synthetic volume instead: a chain of DEPTH (100,000) nested folders,
a folder that is its own parent, two folders that are each other's parent and a folder
whose parent lies past the MFT, each holding a deleted file, plus deleted files at small
depths that must be found. Its manifest, deep-chain.manifest, lies beside it.
"""

import argparse
import hashlib
import os
import random
import struct
import sys

STRIDE = 512
FAMILIES = ["boot", "record-header", "attribute", "run-list", "one-cluster-runs", "name", "parent", "flips"]


def le(data, offset, width):
    return int.from_bytes(data[offset:offset + width], "little")


def le_signed(data, offset, width):
    return int.from_bytes(data[offset:offset + width], "little", signed=True)


def put(value, width, signed=False):
    return value.to_bytes(width, "little", signed=signed)


def signed_width(value):
    """The fewest bytes that hold `value` as two's complement."""
    width = 1
    while not -(1 << (8 * width - 1)) <= value < (1 << (8 * width - 1)):
        width += 1
    return width


def unsigned_width(value):
    width = 1
    while value >= (1 << (8 * width)):
        width += 1
    return width


# ---------------------------------------------------------------------------------------
# File records

def apply_fixups(raw):
    """The record as it reads after its update sequence is applied (a copy)."""
    record = bytearray(raw)
    usa, count = le(record, 4, 2), le(record, 6, 2)
    for i in range(1, count):
        end = STRIDE * i - 2
        if usa + 2 * i + 2 > len(record) or end + 2 > len(record):
            break
        record[end:end + 2] = record[usa + 2 * i:usa + 2 * i + 2]
    return record


def stored_position(raw, position):
    """Where the byte that reads at `position` after the fixups is stored in the raw record."""
    usa, count = le(raw, 4, 2), le(raw, 6, 2)
    stride, within = divmod(position, STRIDE)
    if within >= STRIDE - 2 and stride + 1 < count:
        return usa + 2 * (stride + 1) + within - (STRIDE - 2)
    return position


def attributes(record):
    """(offset, type, length) of each attribute up to the end marker."""
    found = []
    position = le(record, 0x14, 2)
    while position + 8 <= len(record):
        kind = le(record, position, 4)
        if kind == 0xFFFFFFFF:
            break
        length = le(record, position + 4, 4)
        if length == 0 or position + length > len(record):
            break
        found.append((position, kind, length))
        position += length
    return found


def end_marker(record):
    attrs = attributes(record)
    return attrs[-1][0] + attrs[-1][2] if attrs else le(record, 0x14, 2)


def file_name_attribute(record):
    """The $FILE_NAME the scan reads: the last one that is not a DOS-only alias."""
    chosen, dos = None, None
    for offset, kind, _ in attributes(record):
        if kind == 0x30:
            value = offset + le(record, offset + 0x14, 2)
            if record[value + 0x41] == 2:
                dos = offset
            else:
                chosen = offset
    return chosen if chosen is not None else dos


def data_attribute(record):
    unnamed, named = None, None
    for offset, kind, _ in attributes(record):
        if kind == 0x80:
            if record[offset + 9] == 0:
                unnamed = offset
            else:
                named = offset
    return unnamed if unnamed is not None else named


def decode_runs(record, position):
    """Absolute (lcn, count) runs of a run list up to its end or its first sparse run."""
    runs, lcn = [], 0
    while position < len(record) and record[position] != 0:
        header = record[position]
        length_bytes, offset_bytes = header & 0x0F, header >> 4
        count = le(record, position + 1, length_bytes)
        if offset_bytes == 0:
            break
        lcn += le_signed(record, position + 1 + length_bytes, offset_bytes)
        runs.append((lcn, count))
        position += 1 + length_bytes + offset_bytes
    return runs


def encode_runs(runs):
    """A run list (with its end byte) for absolute (lcn, count) runs."""
    out, previous = bytearray(), 0
    for lcn, count in runs:
        delta = lcn - previous
        length_width, offset_width = unsigned_width(count), signed_width(delta)
        out.append(offset_width << 4 | length_width)
        out += put(count, length_width) + put(delta, offset_width, signed=True)
        previous = lcn
    out.append(0)
    return out


def with_update_sequence(record, usn=0x0001):
    """Stores a fixed record: stride ends move into the array, the sequence number replaces them."""
    raw = bytearray(record)
    usa, count = le(raw, 4, 2), le(raw, 6, 2)
    raw[usa:usa + 2] = put(usn, 2)
    for i in range(1, count):
        end = STRIDE * i - 2
        raw[usa + 2 * i:usa + 2 * i + 2] = raw[end:end + 2]
        raw[end:end + 2] = put(usn, 2)
    return raw


# ---------------------------------------------------------------------------------------
# Volumes

class Volume:
    """An NTFS image: its boot sector's geometry, its MFT and the records in it."""

    def __init__(self, data):
        self.data = bytes(data)
        self.bytes_per_sector = le(data, 0x0B, 2)
        self.sectors_per_cluster = data[0x0D]
        self.cluster = self.bytes_per_sector * self.sectors_per_cluster
        self.total_sectors = le(data, 0x28, 8)
        self.mft_cluster = le(data, 0x30, 8)
        self.mirror_cluster = le(data, 0x38, 8)
        start = self.mft_cluster * self.cluster
        self.record_size = (le(data, start + 6, 2) - 1) * STRIDE
        record0 = apply_fixups(data[start:start + self.record_size])
        data0 = data_attribute(record0)
        self.mft_runs = decode_runs(record0, data0 + le(record0, data0 + 0x20, 2))
        self.mft_bytes = le(record0, data0 + 0x30, 8)
        self.records = self.mft_bytes // self.record_size

    def record_offset(self, number):
        """The image offset of a record, through the MFT's runs."""
        at = number * self.record_size
        for lcn, count in self.mft_runs:
            if at < count * self.cluster:
                return lcn * self.cluster + at
            at -= count * self.cluster
        raise IndexError("record %d lies past the MFT" % number)

    def raw(self, number):
        start = self.record_offset(number)
        return self.data[start:start + self.record_size]

    def record(self, number):
        return apply_fixups(self.raw(number))

    def patch(self, number, position, new_bytes, fixups=True):
        """Image patches that make `new_bytes` read at `position` of the record."""
        start, raw = self.record_offset(number), self.raw(number)
        patches = []
        for i, byte in enumerate(new_bytes):
            at = stored_position(raw, position + i) if fixups else position + i
            patches.append((start + at, bytes([byte])))
        return patches

    def replace_record(self, number, record):
        """Image patches that store a whole fixed record (its update sequence applied anew)."""
        usn = le(self.raw(number), le(self.raw(number), 4, 2), 2)
        return [(self.record_offset(number), bytes(with_update_sequence(record, usn)))]


class Fixture:
    """A volume with its manifest: the deleted files, their folders and where their bytes are."""

    def __init__(self, image_path, manifest_path):
        with open(image_path, "rb") as f:
            self.volume = Volume(f.read())
        self.name = os.path.basename(image_path)[:-len(".img")]
        self.image_path = image_path
        self.files, self.folders = [], []
        with open(manifest_path, encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if fields[0] == "file":
                    self.files.append({"record": int(fields[1]), "size": int(fields[2]),
                                       "flags": set(fields[4].split(",")), "path": fields[5]})
                elif fields[0] == "folder":
                    self.folders.append({"record": int(fields[1]), "flags": set(fields[2].split(",")),
                                         "path": fields[3]})
        for entry in self.files:
            entry["chain"] = self.chain(entry["record"])
            entry["ranges"] = self.data_ranges(entry)

    def parent_of(self, number):
        record = self.volume.record(number)
        name = file_name_attribute(record)
        if name is None:
            return None
        return le(record, name + le(record, name + 0x14, 2), 6)

    def chain(self, number):
        """The folder records the scan reads to build the path of record `number`."""
        chain, parent = [], self.parent_of(number)
        while parent is not None and parent < self.volume.records and parent not in chain:
            chain.append(parent)
            if parent == 5:
                break
            above = self.parent_of(parent)
            if above is None or above <= 5:
                break
            parent = above
        return chain

    def data_ranges(self, entry):
        """Image byte ranges of the file's non-resident data that a restore reads."""
        record = self.volume.record(entry["record"])
        data = data_attribute(record)
        if data is None or record[data + 8] == 0:
            return []
        ranges, left = [], entry["size"]
        for lcn, count in decode_runs(record, data + le(record, data + 0x20, 2)):
            length = min(count * self.volume.cluster, left)
            ranges.append((lcn * self.volume.cluster, lcn * self.volume.cluster + length))
            left -= length
        return ranges

    def records_of(self, entry):
        return [entry["record"]] + entry["chain"]

    def affected_by_record(self, number):
        if number == 0:
            return "all"
        return sorted(e["record"] for e in self.files if number in self.records_of(e))

    def affected_by_bytes(self, start, end):
        """The files whose record, folder path or data lies in image bytes [start, end)."""
        if start < 512 or self.overlaps_record(0, start, end):
            return "all"
        hit = set()
        for entry in self.files:
            for number in self.records_of(entry):
                if self.overlaps_record(number, start, end):
                    hit.add(entry["record"])
            for low, high in entry["ranges"]:
                if start < high and low < end:
                    hit.add(entry["record"])
        return sorted(hit)

    def overlaps_record(self, number, start, end):
        try:
            at = self.volume.record_offset(number)
        except IndexError:
            return False
        return start < at + self.volume.record_size and at < end

    # Records worth damaging: a resident and a non-resident file, the most fragmented file, a
    # live folder and a deleted folder that hold deleted files, and a file in a later MFT run.
    def targets(self):
        listed = [e for e in self.files if not e["path"].rsplit("/", 1)[1].startswith("$") and e["size"] > 0]
        picks = {}
        for entry in listed:
            if "resident" in entry["flags"]:
                picks.setdefault("resident file", entry["record"])
            if "nonresident" in entry["flags"] and "sparse" not in entry["flags"]:
                picks.setdefault("non-resident file", entry["record"])
            if "fragmented" in entry["flags"]:
                picks.setdefault("fragmented file", entry["record"])
        for folder in self.folders:
            holds = [e for e in self.files if folder["record"] in e["chain"]]
            if folder["record"] != 5 and holds:
                picks.setdefault("deleted folder" if "deleted" in folder["flags"] else "live folder", folder["record"])
        first_run_records = self.volume.mft_runs[0][1] * self.volume.cluster // self.volume.record_size
        late = [e["record"] for e in listed if e["record"] >= first_run_records]
        if late:
            picks["file in a later MFT run"] = late[0]
        return picks

    def non_resident_targets(self):
        out = []
        for entry in self.files:
            if "nonresident" in entry["flags"] and "sparse" not in entry["flags"] and entry["size"] > 0:
                if not out or "fragmented" in entry["flags"]:
                    out.append(entry["record"])
        return out[:2]


class Mutant:
    def __init__(self, change, affects, patches=(), length=None):
        self.change = change
        self.affects = affects
        self.patches = list(patches)
        self.length = length


# ---------------------------------------------------------------------------------------
# The checklist

def boot_mutants(fx):
    v = fx.volume
    out = []

    def field(offset, width, value, label, affects="all"):
        if value == le(v.data, offset, width):
            return
        if value >= 1 << (8 * width):
            return
        out.append(Mutant("boot sector: %s %d -> %d" % (label, le(v.data, offset, width), value), affects,
                          [(offset, put(value, width))]))

    for value in (0, 1, 256, 511, 513, 1024, 2048, 4096, 0x8000, 0xFFFF):
        field(0x0B, 2, value, "bytes per sector")
    for value in (0, 1, 3, 128, 0xF4, 0xFF):
        field(0x0D, 1, value, "sectors per cluster")

    def cut_at(limit):
        return fx.affected_by_bytes(limit, 1 << 62)

    sectors = v.total_sectors
    mft_sector = v.mft_cluster * v.sectors_per_cluster
    for value, affects in ((0, "all"), (1, "all"), (mft_sector - 1, "all"),
                           (sectors // 2, cut_at((sectors // 2 + 1) * v.bytes_per_sector)),
                           (sectors - 1, cut_at(sectors * v.bytes_per_sector)),
                           (sectors + 1, "-"), (2 ** 31 - 1, "-"), (2 ** 31, "all"), (2 ** 32 - 1, "all"),
                           (2 ** 32, "all"), (2 ** 63, "all"), (2 ** 64 - 1, "all")):
        field(0x28, 8, value, "total sectors", affects)

    total_clusters = sectors // v.sectors_per_cluster
    for value in (0, 1, v.mft_cluster + 1, total_clusters + 10, 2 ** 31, 2 ** 32 - 1, 2 ** 32, 2 ** 63):
        field(0x30, 8, value, "MFT cluster")
    # The mirror holds a copy of record 0, which names the same extents: nothing changes.
    field(0x30, 8, v.mirror_cluster, "MFT cluster (to the mirror's)", "-")

    record0 = v.record_offset(0)
    first_run_end = (v.mft_runs[0][0] + v.mft_runs[0][1]) * v.cluster
    size = len(v.data)
    for length, label in ((0, "nothing"), (100, "part of the boot sector"), (512, "the boot sector"),
                          (record0, "up to the MFT"), (record0 + v.record_size // 2, "half of record 0"),
                          (first_run_end, "the MFT's first run"), (size // 2, "half the image"),
                          (size - 1, "all but its last byte")):
        affects = "all" if length < record0 + v.record_size else cut_at(length)
        out.append(Mutant("image truncated to %d bytes (%s)" % (length, label), affects, length=length))
    return out


def record_header_mutants(fx):
    v, out = fx.volume, []
    rs = v.record_size
    picks = fx.targets()
    chosen = [(label, picks[label]) for label in ("resident file", "non-resident file", "live folder",
                                                  "file in a later MFT run") if label in picks]
    for label, number in chosen + [("$MFT", 0)]:
        affects = fx.affected_by_record(number)
        raw = v.raw(number)

        def raw_field(offset, width, value, what):
            if value != le(raw, offset, width) and value < 1 << (8 * width):
                out.append(Mutant("record %d (%s): %s %d -> %d" % (number, label, what, le(raw, offset, width), value),
                                  affects, [(v.record_offset(number) + offset, put(value, width))]))

        for signature in (b"BAAD", b"FILX", b"\0\0\0\0", b"fILE"):
            out.append(Mutant("record %d (%s): signature -> %r" % (number, label, signature), affects,
                              [(v.record_offset(number), signature)]))
        # The header lies in the first stride, clear of its end: raw writes read back as written.
        for value in (0, 1, 0x2F, STRIDE - 2 - 2, rs - 2, rs, 0xFFFF):
            raw_field(4, 2, value, "update sequence offset")
        count = le(raw, 6, 2)
        for value in (0, 1, 2, count - 1, count + 1, 0xFFFF):
            raw_field(6, 2, value, "update sequence count")
        for value in (0, 1, 0x30, rs - 4, rs, 0xFFFF):
            raw_field(0x14, 2, value, "first attribute offset")
        for value in (0, 1, 2, 3, 0xFFFF):
            raw_field(0x16, 2, value, "flags")
        raw_field(0x10, 2, (le(raw, 0x10, 2) + 7) & 0xFFFF, "sequence number")
        # Fixups: a wrong array entry damages the two bytes it restores; a torn stride end
        # (its sequence number changed) is overwritten by the fixups and damages nothing.
        usa = le(raw, 4, 2)
        out.append(Mutant("record %d (%s): update sequence entry 1 changed" % (number, label), affects,
                          [(v.record_offset(number) + usa + 2, bytes([raw[usa + 2] ^ 0x5A, raw[usa + 3] ^ 0xA5]))]))
        out.append(Mutant("record %d (%s): sequence number at the end of stride 1 changed (torn write)" % (number, label),
                          affects, [(v.record_offset(number) + STRIDE - 2, b"\xEE\xEE")]))
    return out


def attribute_mutants(fx):
    v, out = fx.volume, []
    rs = v.record_size
    picks = fx.targets()
    for label in ("resident file", "non-resident file", "live folder"):
        if label not in picks:
            continue
        number = picks[label]
        record = v.record(number)
        affects = fx.affected_by_record(number)
        chosen = [("$DATA", data_attribute(record)), ("$FILE_NAME", file_name_attribute(record))]
        chosen += [("attribute 0x%X" % kind, offset) for offset, kind, _ in attributes(record) if kind in (0x10, 0x90)][:1]
        for what, a in chosen:
            if a is None:
                continue
            length = le(record, a + 4, 4)

            def field(offset, width, value, name):
                if value != le(record, a + offset, width) and value < 1 << (8 * width):
                    out.append(Mutant("record %d (%s), %s at %d: %s %d -> %d" % (
                        number, label, what, a, name, le(record, a + offset, width), value), affects,
                        v.patch(number, a + offset, put(value, width))))

            for value in (0, 8, 0xFFFF, 0xFFFFFFFF, rs - a + 8):
                field(4, 4, value, "length")
            for value in (0x81, 0xFF, 0):
                field(0, 1, value, "type")
            for value in (0, 1, 2, 0xFF):
                field(8, 1, value, "non-resident flag")
            for value in (1, 0xFF):
                field(9, 1, value, "name length")
            if record[a + 8] == 0:
                for value in (length + 8, 0xFFFF, 0):
                    field(0x14, 2, value, "value offset")
                for value in (length, 0xFFFF, 0xFFFFFFFF, 0):
                    field(0x10, 4, value, "value length")
            else:
                for value in (0, 0xFFFF, length):
                    field(0x20, 2, value, "run list offset")
                for value in (0, 2 ** 63 - 1, 2 ** 64 - 1):
                    field(0x30, 8, value, "real size")
    return out


def ntfs_size(value):
    return put(value, 8)


def rewrite_runs(fx, number, runs_bytes, drop_after=False):
    """The record with its data attribute's run list replaced, the attribute grown or shrunk
    when it is the record's last one (or made the last one, with `drop_after`, which the scan
    never reads past); None when the run list does not fit."""
    v = fx.volume
    record = v.record(number)
    a = data_attribute(record)
    start = a + le(record, a + 0x20, 2)
    attrs = attributes(record)
    last = attrs[-1][0] == a or drop_after
    if not last:
        if start + len(runs_bytes) > a + le(record, a + 4, 4):
            return None
        record[start:start + len(runs_bytes)] = runs_bytes
        return record
    length = (start - a + len(runs_bytes) + 7) & ~7
    if a + length + 8 > v.record_size:
        return None
    record[a + 4:a + 8] = put(length, 4)
    record[start:a + length] = runs_bytes + bytes(a + length - start - len(runs_bytes))
    record[a + length:a + length + 8] = b"\xFF\xFF\xFF\xFF\x00\x00\x00\x00"
    record[0x18:0x1C] = put(a + length + 8, 4)
    return record


def run_list_mutants(fx):
    v, out = fx.volume, []
    for number in fx.non_resident_targets() + [0]:
        record = v.record(number)
        affects = fx.affected_by_record(number)
        a = data_attribute(record)
        start = a + le(record, a + 0x20, 2)
        label = "record %d run list" % number
        header = record[start]
        length_bytes, offset_bytes = header & 0x0F, header >> 4
        runs = decode_runs(record, start)
        position = start
        for _ in runs:
            position += 1 + (record[position] & 0x0F) + (record[position] >> 4)
        end = position

        def at(offset, new_bytes, what, affected=affects):
            out.append(Mutant("%s: %s" % (label, what), affected, v.patch(number, offset, new_bytes)))

        at(end, b"\x11", "end byte replaced by a run header (missing end)")
        room = a + le(record, a + 4, 4) - end
        at(end, b"\xFF" * room, "end byte and the rest of the attribute set to 0xFF")
        at(start, bytes([offset_bytes << 4]), "first run's length nibble 0")
        at(start + 1, bytes(length_bytes), "first run's length 0")
        for value in (0x91, 0x19, 0xF1, 0x1F, 0x99):
            at(start, bytes([value]), "first header 0x%02X (a nibble over 8)" % value)
        at(start + 1 + length_bytes, put((1 << (8 * offset_bytes - 1)) - 1, offset_bytes),
           "first run's LCN the largest its %d bytes hold (past the volume)" % offset_bytes)
        at(start + 1 + length_bytes, put(-1, offset_bytes, signed=True), "first run's LCN -1")
        if length_bytes:
            at(start + 1, b"\xFF" * length_bytes, "first run's length all ones")

        total_clusters = v.total_sectors // v.sectors_per_cluster
        for what, new in (("a run just past the volume's last cluster", [(total_clusters + 1, 1)]),
                          ("runs whose LCN sum overflows 32 bits", [(0x7FFFFFF0, 1), (0xFFFFFFE0, 1), (0x17FFFFFD0, 2)]),
                          ("a run of 2^32 - 1 clusters", [(runs[0][0], 0xFFFFFFFF)]),
                          ("a run of 2^31 clusters at LCN 2^40", [(1 << 40, 1 << 31)])):
            rewritten = rewrite_runs(fx, number, encode_runs(new))
            if rewritten is not None:
                out.append(Mutant("%s: %s" % (label, what), affects, v.replace_record(number, rewritten)))
        if number != 0:
            # A size and a run far beyond the volume together: terabytes, were they believed.
            for what, new in (("a run of 2^31 - 1 clusters from cluster 0", [(0, (1 << 31) - 1)]),
                              ("a run of 2^31 - 1 clusters past the volume", [(1 << 30, (1 << 31) - 1)])):
                rewritten = rewrite_runs(fx, number, encode_runs(new))
                if rewritten is not None:
                    rewritten[a + 0x30:a + 0x38] = ntfs_size(1 << 62)
                    out.append(Mutant("%s: %s, and a real size of 2^62" % (label, what), affects,
                                      v.replace_record(number, rewritten)))
    return out


def one_cluster_runs(fx, number, fill):
    """Record `number` with its data's clusters as one-cluster runs, in order, then (with
    `fill`) further one-cluster runs past them until the record is full."""
    v = fx.volume
    record = v.record(number)
    a = data_attribute(record)
    clusters = []
    for lcn, count in decode_runs(record, a + le(record, a + 0x20, 2)):
        clusters += range(lcn, lcn + count)
    runs = [(lcn, 1) for lcn in clusters]
    drop_after = number == 0
    best = rewrite_runs(fx, number, encode_runs(runs), drop_after)
    if best is None:
        return None, 0
    while fill:
        runs.append((runs[-1][0] + 1, 1))
        bigger = rewrite_runs(fx, number, encode_runs(runs), drop_after)
        if bigger is None:
            runs.pop()
            break
        best = bigger
    return best, len(runs)


def one_cluster_run_mutants(fx):
    out = []
    # A file's runs as one-cluster runs, then as many more as the record holds: the file's
    # bytes stay where they were, and its size ends the restore before the extra runs.
    for number in fx.non_resident_targets() + [0]:
        for fill in (False, True):
            record, count = one_cluster_runs(fx, number, fill)
            if record is None:
                continue
            what = "as many one-cluster runs as the record holds" if fill else "its clusters as one-cluster runs"
            out.append(Mutant("record %d: %s (%d runs)" % (number, what, count), "-",
                              fx.volume.replace_record(number, record)))
    return out


def name_mutants(fx):
    v, out = fx.volume, []
    picks = fx.targets()
    for label in ("resident file", "non-resident file", "live folder", "deleted folder"):
        if label not in picks:
            continue
        number = picks[label]
        record = v.record(number)
        affects = fx.affected_by_record(number)
        a = file_name_attribute(record)
        value = a + le(record, a + 0x14, 2)
        length = record[value + 0x40]
        name = value + 0x42

        def change(what, patches):
            out.append(Mutant("record %d (%s) name: %s" % (number, label, what), affects, patches))

        change("length 255, past the attribute", v.patch(number, value + 0x40, b"\xFF"))
        change("first unit a lone high surrogate", v.patch(number, name, put(0xD800, 2)))
        change("last unit a lone low surrogate", v.patch(number, name + 2 * (length - 1), put(0xDC00, 2)))
        middle = name + 2 * (length // 2)
        change("a '/' in the middle", v.patch(number, middle, put(ord("/"), 2)))
        change("a '\\' in the middle", v.patch(number, middle, put(ord("\\"), 2)))
        change("a NUL in the middle", v.patch(number, middle, put(0, 2)))
        change("'..'", v.patch(number, value + 0x40, b"\x02") + v.patch(number, name, "..".encode("utf-16-le")))
        change("'.'", v.patch(number, value + 0x40, b"\x01") + v.patch(number, name, ".".encode("utf-16-le")))
        change("empty", v.patch(number, value + 0x40, b"\x00"))
    return out


def parent_mutants(fx):
    v, out = fx.volume, []
    picks = fx.targets()

    def parent_field(number):
        record = v.record(number)
        a = file_name_attribute(record)
        return a + le(record, a + 0x14, 2)

    def sequence(number):
        return le(v.record(number), 0x10, 2)

    def set_parent(number, parent, seq):
        return v.patch(number, parent_field(number), put(parent, 6) + put(seq, 2))

    for label in ("resident file", "non-resident file", "live folder", "deleted folder"):
        if label not in picks:
            continue
        number = picks[label]
        affects = fx.affected_by_record(number)
        record = v.record(number)
        old_parent = le(record, parent_field(number), 6)
        old_seq = le(record, parent_field(number) + 6, 2)

        def change(what, patches):
            out.append(Mutant("record %d (%s) parent: %s" % (number, label, what), affects, patches))

        change("itself", set_parent(number, number, sequence(number)))
        change("record 0 ($MFT, no folder)", set_parent(number, 0, sequence(0)))
        change("the record just past the MFT", set_parent(number, v.records, 1))
        change("the largest reference", set_parent(number, 0xFFFFFFFFFFFF, 0xFFFF))
        change("its sequence number off by 5", set_parent(number, old_parent, (old_seq + 5) & 0xFFFF))
        if label.endswith("folder"):
            children = [f["record"] for f in fx.folders if f["record"] != number and fx.parent_of(f["record"]) == number]
            if children:
                child = children[0]
                # The folder and its subfolder are each other's parent: a loop of two.
                change("its own subfolder %d (a loop)" % child, set_parent(number, child, sequence(child)))
    return out


def flip_mutants(fx, count, seed):
    v = fx.volume
    rng = random.Random("%s/%d" % (fx.name, seed))
    mft_areas = [(lcn * v.cluster, (lcn + n) * v.cluster) for lcn, n in v.mft_runs]
    data_areas = [r for e in fx.files for r in e["ranges"]]
    out = []
    for i in range(count):
        where = rng.random()
        if where < 0.5:
            low, high = rng.choice(mft_areas)
        elif where < 0.75 and data_areas:
            low, high = rng.choice(data_areas)
        else:
            low, high = 0, len(v.data)
        offset = rng.randrange(low, high)
        bit = 1 << rng.randrange(8)
        new = bytes([v.data[offset] ^ bit])
        out.append(Mutant("byte %d: bit %d flipped (0x%02X -> 0x%02X)" % (offset, bit.bit_length() - 1,
                                                                          v.data[offset], new[0]),
                          fx.affected_by_bytes(offset, offset + 1), [(offset, new)]))
    return out


# ---------------------------------------------------------------------------------------
# Writing

def nonzero_blocks(data, block=65536):
    return [at for at in range(0, len(data), block) if any(data[at:at + block])]


def write_image(path, data, blocks, mutant, block=65536):
    length = len(data) if mutant.length is None else mutant.length
    with open(path, "wb") as f:
        for at in blocks:
            if at >= length:
                break
            f.seek(at)
            f.write(data[at:min(at + block, length)])
        for offset, new in mutant.patches:
            if offset < length:
                f.seek(offset)
                f.write(new[:length - offset])
        f.truncate(length)


def affects_text(affects):
    if affects == "all":
        return "all"
    return ",".join(str(n) for n in affects) if affects else "-"


def write_mutants(out_dir, stem, family, mutants, data, first=0, count=None):
    """Writes mutants[first:first + count]; returns how many it wrote."""
    blocks = nonzero_blocks(data)
    chosen = list(enumerate(mutants))[first:None if count is None else first + count]
    for i, mutant in chosen:
        name = "%s-%s-%03d" % (stem, family, i)
        write_image(os.path.join(out_dir, name + ".img"), data, blocks, mutant)
        with open(os.path.join(out_dir, name + ".tsv"), "w", encoding="utf-8") as f:
            f.write("%s.img\t%s\t%s\t%s\n" % (name, family, affects_text(mutant.affects), mutant.change))
    return len(chosen)


def family_mutants(fx, family, flips, seed):
    if family == "boot":
        return boot_mutants(fx)
    if family == "record-header":
        return record_header_mutants(fx)
    if family == "attribute":
        return attribute_mutants(fx)
    if family == "run-list":
        return run_list_mutants(fx)
    if family == "one-cluster-runs":
        return one_cluster_run_mutants(fx)
    if family == "name":
        return name_mutants(fx)
    if family == "parent":
        return parent_mutants(fx)
    if family == "flips":
        return flip_mutants(fx, flips, seed)
    raise SystemExit("unknown family: " + family)


# ---------------------------------------------------------------------------------------
# The deep chain

def build_record(record_size, flags, sequence, attrs):
    record = bytearray(record_size)
    count = record_size // STRIDE + 1
    record[0:4] = b"FILE"
    record[4:6] = put(0x30, 2)
    record[6:8] = put(count, 2)
    record[0x10:0x12] = put(sequence, 2)
    record[0x12:0x14] = put(1, 2)
    first = (0x30 + 2 * count + 7) & ~7
    record[0x14:0x16] = put(first, 2)
    record[0x16:0x18] = put(flags, 2)
    record[0x1C:0x20] = put(record_size, 4)
    position = first
    for attr in attrs:
        record[position:position + len(attr)] = attr
        position += len(attr)
    record[position:position + 8] = b"\xFF\xFF\xFF\xFF\x00\x00\x00\x00"
    record[0x18:0x1C] = put(position + 8, 4)
    return with_update_sequence(record, 3)


def resident_attribute(kind, value, name=""):
    value_offset = (0x18 + 2 * len(name) + 7) & ~7
    length = (value_offset + len(value) + 7) & ~7
    attr = bytearray(length)
    attr[0:4] = put(kind, 4)
    attr[4:8] = put(length, 4)
    attr[9] = len(name)
    attr[0x0A:0x0C] = put(0x18, 2)
    attr[0x10:0x14] = put(len(value), 4)
    attr[0x14:0x16] = put(value_offset, 2)
    attr[0x18:0x18 + 2 * len(name)] = name.encode("utf-16-le")
    attr[value_offset:value_offset + len(value)] = value
    return attr


def non_resident_attribute(kind, size, runs):
    run_bytes = encode_runs(runs)
    length = (0x40 + len(run_bytes) + 7) & ~7
    attr = bytearray(length)
    attr[0:4] = put(kind, 4)
    attr[4:8] = put(length, 4)
    attr[8] = 1
    attr[0x0A:0x0C] = put(0x40, 2)
    attr[0x20:0x22] = put(0x40, 2)
    for field in (0x28, 0x30, 0x38):
        attr[field:field + 8] = put(size, 8)
    attr[0x40:0x40 + len(run_bytes)] = run_bytes
    return attr


def file_name_value(parent, parent_sequence, name):
    value = bytearray(0x42 + 2 * len(name))
    value[0:6] = put(parent, 6)
    value[6:8] = put(parent_sequence, 2)
    value[0x40] = len(name)
    value[0x41] = 1
    value[0x42:] = name.encode("utf-16-le")
    return value


def standard_information():
    value = bytearray(0x48)
    value[0:8] = put(132235632000000000, 8)  # 2020-01-15 12:00:00 UTC
    return value


def deep_chain(out_dir, depth):
    """A synthetic volume whose folders nest `depth` deep, with loops and a dangling parent."""
    bps, spc, record_size = 512, 8, 1024
    cluster = bps * spc
    mft_cluster = 4
    first_folder = 64
    loops = first_folder + depth              # a folder that is its own parent
    pair = loops + 1                          # pair and pair + 1 are each other's parent
    dangling = pair + 2                       # a folder whose parent lies past the MFT
    files_at = dangling + 1
    records = files_at + 8
    mft_clusters = (records * record_size + cluster - 1) // cluster
    data_cluster = mft_cluster + mft_clusters + 16
    total_clusters = data_cluster + 64
    total_sectors = total_clusters * spc - 1

    mft = bytearray(records * record_size)

    def place(number, record):
        mft[number * record_size:(number + 1) * record_size] = record

    def sequence_of(number):
        return 5 if number == 5 else 1

    def folder(number, parent, name):
        attrs = [resident_attribute(0x10, standard_information()),
                 resident_attribute(0x30, file_name_value(parent, sequence_of(parent), name)),
                 resident_attribute(0x90, bytes(0x20), "$I30")]
        place(number, build_record(record_size, 3, 1, attrs))

    def deleted_file(number, parent, name, content=None, runs=None, size=0):
        data = (resident_attribute(0x80, content) if runs is None else non_resident_attribute(0x80, size, runs))
        attrs = [resident_attribute(0x10, standard_information()),
                 resident_attribute(0x30, file_name_value(parent, sequence_of(parent), name)), data]
        place(number, build_record(record_size, 0, 2, attrs))

    place(0, build_record(record_size, 1, 1, [
        resident_attribute(0x30, file_name_value(5, 5, "$MFT")),
        non_resident_attribute(0x80, records * record_size, [(mft_cluster, mft_clusters)])]))
    place(5, build_record(record_size, 3, 5, [
        resident_attribute(0x30, file_name_value(5, 5, ".")), resident_attribute(0x90, bytes(0x20), "$I30")]))
    # The chain: one folder record made once, then copied with its parent reference changed
    # (it lies in the first stride, clear of the update sequence).
    folder(first_folder, 5, "d")
    template = bytes(mft[first_folder * record_size:(first_folder + 1) * record_size])
    name_attr = file_name_attribute(apply_fixups(template))
    parent_at = name_attr + le(template, name_attr + 0x14, 2)
    for i in range(1, depth):
        number = first_folder + i
        record = bytearray(template)
        record[parent_at:parent_at + 8] = put(number - 1, 6) + put(1, 2)
        place(number, record)
    folder(loops, loops, "loop")
    folder(pair, pair + 1, "pair-a")
    folder(pair + 1, pair, "pair-b")
    folder(dangling, records + 1000, "dangling")

    contents = {}

    def content(label, size):
        seed = hashlib.sha256(label.encode()).digest()
        return (seed * (size // len(seed) + 1))[:size]

    # (record, parent, name, path, size, flags, resident)
    chain_path = lambda n: "/" + "/".join(["d"] * n)
    big = content("deep-chain big.bin", 3 * cluster + 100)
    files = [
        (files_at, first_folder + 2, "shallow.txt", chain_path(3) + "/shallow.txt", content("shallow", 300), "resident"),
        (files_at + 1, first_folder + 9, "big.bin", chain_path(10) + "/big.bin", big, "nonresident"),
        (files_at + 2, first_folder + depth - 1, "bottom.txt", chain_path(depth) + "/bottom.txt",
         content("bottom", 120), "resident,lost-folder"),
        (files_at + 3, loops, "in-loop.txt", "/loop/in-loop.txt", content("loop", 90), "resident,lost-folder"),
        (files_at + 4, pair, "in-pair.txt", "/pair-b/pair-a/in-pair.txt", content("pair", 80), "resident,lost-folder"),
        (files_at + 5, dangling, "dangling.txt", "/dangling/dangling.txt", content("dangling", 70), "resident,unlisted"),
        (files_at + 6, 5, "root.txt", "/root.txt", content("root", 60), "resident"),
    ]
    for number, parent, name, path, data, flags in files:
        if "nonresident" in flags:
            deleted_file(number, parent, name, runs=[(data_cluster, 4)], size=len(data))
        else:
            deleted_file(number, parent, name, content=data)
        contents[number] = (data, flags, path)

    image_size = (total_sectors + 1) * bps + bps
    path = os.path.join(out_dir, "deep-chain.img")
    with open(path, "wb") as f:
        boot = bytearray(bps)
        boot[0:3] = b"\xEB\x52\x90"
        boot[3:11] = b"NTFS    "
        boot[0x0B:0x0D] = put(bps, 2)
        boot[0x0D] = spc
        boot[0x28:0x30] = put(total_sectors, 8)
        boot[0x30:0x38] = put(mft_cluster, 8)
        boot[0x38:0x40] = put(2, 8)
        boot[0x40] = 0xF6
        boot[0x44] = 1
        boot[0x1FE:0x200] = b"\x55\xAA"
        f.write(boot)
        f.seek(mft_cluster * cluster)
        f.write(mft)
        f.seek(data_cluster * cluster)
        f.write(big)
        f.truncate(image_size)

    with open(os.path.join(out_dir, "deep-chain.manifest"), "w", encoding="utf-8") as f:
        f.write("# A synthetic volume made by tools/make-mutants.py --deep-chain.\n")
        f.write("volume\tdeep-chain\nbytes_per_sector\t%d\nsectors_per_cluster\t%d\n" % (bps, spc))
        f.write("total_sectors\t%d\nmft_cluster\t%d\nmft_record_size\t%d\n" % (total_sectors, mft_cluster, record_size))
        f.write("mft_extent\t%d\t%d\n" % (mft_cluster, mft_clusters))
        for number, (data, flags, file_path) in sorted(contents.items()):
            f.write("file\t%d\t%d\t%s\t%s\t%s\n" % (number, len(data), hashlib.sha256(data).hexdigest(), flags, file_path))
    # Files in lost folders must still come back; only the one whose folder's parent lies
    # past the MFT is left out of the listing.
    lost = sorted(n for n, (_, flags, _) in contents.items() if "unlisted" in flags)
    with open(os.path.join(out_dir, "deep-chain.tsv"), "w", encoding="utf-8") as f:
        f.write("deep-chain.img\tdeep-chain\t%s\tfolders nested %d deep, a folder that is its own parent, two "
                "folders that are each other's parent and a folder whose parent lies past the MFT\n"
                % (affects_text(lost), depth))
    return 1


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("image", nargs="?")
    parser.add_argument("manifest", nargs="?")
    parser.add_argument("out_dir", nargs="?")
    parser.add_argument("--family", action="append", choices=FAMILIES, help="only these (default: all)")
    parser.add_argument("--flips", type=int, default=60, help="random bit flips to write (default 60)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--first", type=int, default=0, help="with --count: write only a batch of each family")
    parser.add_argument("--count", type=int, help="write at most this many of each family, from --first on")
    parser.add_argument("--deep-chain", metavar="OUT_DIR", help="write the deep-chain volume there instead")
    parser.add_argument("--depth", type=int, default=100000)
    parser.add_argument("--families", action="store_true", help="list the families and exit")
    args = parser.parse_args(argv)

    if args.families:
        print("\n".join(FAMILIES))
        return 0
    if args.deep_chain:
        os.makedirs(args.deep_chain, exist_ok=True)
        deep_chain(args.deep_chain, args.depth)
        print("1 mutant written to %s" % args.deep_chain)
        return 0
    if not (args.image and args.manifest and args.out_dir):
        parser.error("IMAGE, MANIFEST and OUT_DIR are needed")
    fx = Fixture(args.image, args.manifest)
    os.makedirs(args.out_dir, exist_ok=True)
    written = 0
    for family in args.family or FAMILIES:
        written += write_mutants(args.out_dir, fx.name, family, family_mutants(fx, family, args.flips, args.seed),
                                 fx.volume.data, args.first, args.count)
    print("%d mutants written to %s" % (written, args.out_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
