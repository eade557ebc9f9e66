#!/usr/bin/env python3
"""Cuts the fuzz targets' seed inputs from the fixture volumes and the language files.

    make-seeds.py --fixtures DIR --languages DIR --kept DIR --out DIR

Writes OUT/<target>/ for every fuzz target, each input laid out as that target reads it
(see the comment at the top of its source), and copies the small samples kept in
KEPT/<target>/ beside them.
"""

import argparse
import glob
import importlib.util
import os
import shutil
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
mutants_module = importlib.util.spec_from_file_location("mutants", os.path.join(HERE, "..", "..", "tools", "make-mutants.py"))
ntfs = importlib.util.module_from_spec(mutants_module)
mutants_module.loader.exec_module(ntfs)

# The scan target's layout byte: geometry index in bits 2-3.
SCAN_GEOMETRIES = {(512, 8): 0, (512, 1): 1, (4096, 1): 2, (512, 128): 3}
SCAN_MFT_CLUSTER = 4


def write(out_dir, target, name, data):
    folder = os.path.join(out_dir, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def mft_bytes(volume):
    """The MFT's records in order, through its runs, as far as $MFT's size says."""
    return b"".join(bytes(volume.raw(n)) for n in range(volume.records))


def locate_seeds(out, name, volume):
    # The boot sector, then record 0 as it lies where the boot sector says.
    write(out, "fuzz_locate_mft", name, volume.data[:512] + bytes(volume.raw(0)))


def record_seeds(out, name, fx):
    volume = fx.volume
    chosen = {0, 1, 5} | {e["record"] for e in fx.files} | {f["record"] for f in fx.folders}
    for number in sorted(chosen):
        if number < volume.records:
            write(out, "fuzz_file_record", "%s-%d" % (name, number), bytes(volume.raw(number)))


def harvest_seeds(out, name, volume):
    # The boot sector, then the MFT's records as they lie, so that the harvest meets both.
    write(out, "fuzz_record_harvest", name, volume.data[:512] + mft_bytes(volume)[:128 * 1024])


def scan_seeds(out, name, volume):
    geometry = SCAN_GEOMETRIES.get((volume.bytes_per_sector, volume.sectors_per_cluster))
    if geometry is None:
        return
    records = mft_bytes(volume)
    contiguous = len(volume.mft_runs) == 1 and volume.mft_cluster == SCAN_MFT_CLUSTER
    if contiguous:
        # The volume's own record 0 names the MFT where the target puts it.
        write(out, "fuzz_scan", name + "-own-record0", bytes([geometry << 2]) + records)
    # Record 0 made by the target; the input holds records 1 on (4 KiB records: bit 1).
    big = 2 if volume.record_size == 4096 else 0
    layout = 1 | big | geometry << 2
    rest = records[volume.record_size:]
    write(out, "fuzz_scan", name + "-made-record0", bytes([layout]) + rest)
    # The same behind a failing device (bit 4, then a fault plan): one bad record, an
    # image that ends halfway through the MFT, a disk that stops answering after a few reads.
    sector_bytes = volume.bytes_per_sector
    mft_sector = SCAN_MFT_CLUSTER * volume.sectors_per_cluster
    record_sectors = max(volume.record_size // sector_bytes, 1)
    faulted = bytes([layout | 1 << 4])
    write(out, "fuzz_scan", name + "-bad-record",
          faulted + fault_plan(1, first_bad=mft_sector + 30 * record_sectors, bad_sectors=record_sectors) + rest)
    write(out, "fuzz_scan", name + "-ends-early",
          faulted + fault_plan(2, end_sector=min(mft_sector + len(records) // 2 // sector_bytes, 0xFFFF)) + rest)
    write(out, "fuzz_scan", name + "-stops-answering", faulted + fault_plan(4, answered=12) + rest)


def scene_header(layout, sectors_per_cluster, size, name_pick=0):
    """The header RecordScene reads: layout, sectors per cluster, offset shift, extra
    sectors, the name pick, the size (4 bytes) and, without bit 6, one size-text byte."""
    return bytes([layout, sectors_per_cluster, 0, 0, name_pick]) + struct.pack("<I", size & 0xFFFFFFFF)


def fault_plan(kinds=0, first_bad=0, bad_sectors=1, end_sector=0, answered=0):
    """The FaultPlan the restore and preview targets read first: no fault unless `kinds` says."""
    return bytes([kinds]) + struct.pack("<H", first_bad) + bytes([bad_sectors - 1]) + struct.pack("<H", end_sector) + bytes([answered])


def record_scene_seeds(out, name, fx):
    """Deleted files as restore and preview find them: resident ones as they are, non-resident
    ones with their first run moved to cluster 2 of a small volume that holds their data,
    read from a sound device and, for those, from one with a bad sector in their data and
    one that ends inside it."""
    volume = fx.volume
    sizes = {512: 0, 1024: 1, 2048: 2, 4096: 3}
    records = {1024: 0, 4096: 1, 512: 2, 2048: 3}
    if volume.bytes_per_sector not in sizes or volume.record_size not in records:
        return
    layout = sizes[volume.bytes_per_sector] | records[volume.record_size] << 2
    for entry in fx.files:
        if entry["size"] == 0 or "sparse" in entry["flags"]:
            continue
        record = ntfs.apply_fixups(volume.raw(entry["record"]))
        data_volume = b""
        if "nonresident" in entry["flags"]:
            data = ntfs.data_attribute(record)
            start = data + ntfs.le(record, data + 0x20, 2)
            header = record[start]
            length_bytes, offset_bytes = header & 0x0F, header >> 4
            lcn = ntfs.le(record, start + 1 + length_bytes, offset_bytes)
            clusters = min(ntfs.le(record, start + 1, length_bytes), 2)
            record[start + 1 + length_bytes:start + 1 + length_bytes + offset_bytes] = ntfs.put(2, offset_bytes)
            cluster = volume.cluster
            data_volume = bytes(2 * cluster) + volume.data[lcn * cluster:(lcn + clusters) * cluster]
        raw = ntfs.with_update_sequence(record, 7)
        scene = scene_header(layout, volume.sectors_per_cluster, entry["size"]) + bytes(raw) + data_volume
        label = "%s-%d" % (name, entry["record"])
        plans = {label: fault_plan()}
        if data_volume:
            data_sector = 2 * volume.sectors_per_cluster
            plans[label + "-bad-sector"] = fault_plan(1, first_bad=data_sector + 1)
            plans[label + "-cut"] = fault_plan(2, end_sector=data_sector + 1)
        for seed_name, plan in plans.items():
            write(out, "fuzz_restore", seed_name, plan + scene)
            write(out, "fuzz_preview", seed_name, plan + scene)


def results_seeds(out, name, fx):
    """A find.ini with the manifest's deleted files, as a scan of the volume would write it."""
    lines, section = [], None
    for entry in sorted(fx.files, key=lambda e: e["path"]):
        folder, file_name = entry["path"].rsplit("/", 1)
        wanted = "C:" + folder.replace("/", "\\") + "\\"
        if wanted != section:
            section = wanted
            lines.append("[%s]" % section)
        lines.append("%s=%d#%d#2020-01-15 12:00:00" % (file_name, entry["record"] * fx.volume.record_size,
                                                     entry["size"]))
    text = ("\r\n".join(lines) + "\r\n").encode("utf-8")
    write(out, "fuzz_results_file", name + ".ini", b"\0\0" + text)


GPT_SEED_TABLE = """label: gpt
first-lba: 34
start=40, size=16, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7, name="data"
start=60, size=8, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4
"""
MBR_SEED_TABLE = """label: dos
start=8, size=16, type=7
start=32, size=90, type=5
start=40, size=8, type=7
start=56, size=8, type=83
"""
CONTAINER_SEED_LIMIT = 300000
CONTAINER_SEEDS = [  # seed name, format byte of fuzz_open_container, qemu-img format and options
    ("vpc", 1, "vpc", ["-o", "subformat=fixed"]),
    ("vhdx", 2, "vhdx", []),
    ("vmdk", 3, "vmdk", []),
    ("qcow2", 4, "qcow2", ["-o", "cluster_size=4096"]),
    # Compressed clusters start at any byte and end part way into a sector.
    ("qcow2-compressed", 4, "qcow2", ["-c", "-o", "cluster_size=4096"]),
    ("qcow2-zeroed", 4, "qcow2", ["-o", "compat=1.1,cluster_size=4096"]),
]
# What qemu-io writes into a seed after the conversion: zero clusters in the first partition
# and the gap after it (clear of the extended partition's table at 16 KiB), one that keeps its
# cluster and, beside it, two freed ones.
CONTAINER_SEED_WRITES = {
    "qcow2-zeroed": ["write -q -P 0x5a 4k 12k", "write -q -z 4k 4k", "write -q -z -u 8k 8k"],
}


def volume_search_seeds(out, name, volume):
    """The volume's boot sector made the boot sector of a 64-sector volume, laid at an odd
    sector of a small disk with its backup, alone, and as a backup only."""
    boot = bytearray(volume.data[:512])
    struct.pack_into("<QQQ", boot, 0x28, 63, 4, 2)
    boot[0x0D] = 1
    for kind, copies in (("pair", (7, 70)), ("first", (7,)), ("backup", (70,))):
        disk = bytearray(160 * 512)
        for sector in copies:
            disk[sector * 512:sector * 512 + 512] = boot
        header = bytes([255]) + struct.pack("<II", 0, 0)
        write(out, "fuzz_volume_search", "%s-%s" % (name, kind), header + bytes(disk))


def source_seeds(out):
    """Tiny partitioned disks for the partition reader, and the same disk in each
    container for the container target; a tool that is missing leaves its seeds out."""
    with tempfile.TemporaryDirectory() as scratch:
        for name, table in (("gpt", GPT_SEED_TABLE), ("mbr", MBR_SEED_TABLE)):
            disk = os.path.join(scratch, name + ".img")
            with open(disk, "wb") as f:
                f.truncate(64 * 1024)
            if shutil.which("sfdisk") is None or subprocess.run(
                    ["sfdisk", "-q", disk], input=table.encode(), capture_output=True).returncode != 0:
                return
            with open(disk, "rb") as f:
                write(out, "fuzz_partition_table", name, f.read())
        disk = os.path.join(scratch, "mbr.img")
        if shutil.which("ewfacquire"):
            subprocess.run(["ewfacquire", "-u", "-q", "-t", os.path.join(scratch, "mbr"), "-c", "fast",
                            "-f", "encase6", "-S", "0", disk], capture_output=True)
            if os.path.exists(os.path.join(scratch, "mbr.E01")):
                with open(os.path.join(scratch, "mbr.E01"), "rb") as f:
                    write(out, "fuzz_open_container", "e01", bytes([0]) + f.read())
        if shutil.which("qemu-img"):
            for name, kind, fmt, options in CONTAINER_SEEDS:
                image = os.path.join(scratch, name + "." + fmt)
                if subprocess.run(["qemu-img", "convert", "-f", "raw", "-O", fmt] + options + [disk, image],
                                  capture_output=True).returncode == 0:
                    writes = CONTAINER_SEED_WRITES.get(name, [])
                    if writes and (shutil.which("qemu-io") is None or subprocess.run(
                            ["qemu-io", "-f", fmt] + [arg for w in writes for arg in ("-c", w)] + [image],
                            capture_output=True).returncode != 0):
                        continue
                    with open(image, "rb") as f:
                        # The run reads at most this much of an input (run-fuzzers.sh's max_len).
                        write(out, "fuzz_open_container", name, bytes([kind]) + f.read(CONTAINER_SEED_LIMIT))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--languages", required=True)
    parser.add_argument("--kept", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    for image in sorted(glob.glob(os.path.join(args.fixtures, "*.img"))):
        name = os.path.basename(image)[:-len(".img")]
        manifest = os.path.join(args.fixtures, name + ".manifest")
        if not os.path.exists(manifest):
            continue
        fx = ntfs.Fixture(image, manifest)
        locate_seeds(args.out, name, fx.volume)
        record_seeds(args.out, name, fx)
        scan_seeds(args.out, name, fx.volume)
        harvest_seeds(args.out, name, fx.volume)
        record_scene_seeds(args.out, name, fx)
        results_seeds(args.out, name, fx)
        volume_search_seeds(args.out, name, fx.volume)
    source_seeds(args.out)
    for language in sorted(glob.glob(os.path.join(args.languages, "*.lng"))):
        with open(language, "rb") as f:
            write(args.out, "fuzz_language_file", os.path.basename(language), f.read())
    for kept in sorted(glob.glob(os.path.join(args.kept, "*", "*"))):
        target = os.path.basename(os.path.dirname(kept))
        with open(kept, "rb") as f:
            data = f.read()
        write(args.out, target, "kept-" + os.path.basename(kept), data)
    counts = {t: len(os.listdir(os.path.join(args.out, t))) for t in sorted(os.listdir(args.out))}
    print("seeds: " + ", ".join("%s %d" % item for item in counts.items()))


if __name__ == "__main__":
    main()
