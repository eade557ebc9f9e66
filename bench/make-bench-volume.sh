#!/usr/bin/env bash
# Builds the large NTFS volume that bench/compare-scan.sh scans, with the real
# driver: mkntfs formats a sparse image, ntfs-3g mounts it, one Python process
# writes the whole tree through the mount, deletes about half of it and unmounts.
#
#   sudo bench/make-bench-volume.sh OUT.img
#
# What ends up on the volume (defaults; see the knobs below):
#   * about 3,000 folders, up to five levels deep, under a dozen top folders;
#   * 300,000 files with a heavy-tailed size mix: 61 % resident (under 640
#     bytes), 32 % 0.7-8 KiB, 6.5 % 8-64 KiB, 0.45 % 64 KiB-1 MiB, 0.05 % 1-4 MiB,
#     three of 12-48 MiB; a few hundred carry a Zone.Identifier stream;
#   * /bulk/inbox, a folder of 43,000 files of which all but one in forty are
#     deleted; four whole folder trees deleted with everything in them; about
#     half of all other files deleted, at a rate that differs from folder to
#     folder;
#   * before the deletions one live ballast file takes all the free space, so
#     that afterwards the only room is the holes of the deleted files; 2,024
#     late files are written into those holes (overwriting some deleted data;
#     the 24 large ones in 5 to 30 fragments each); half are deleted again.
# Contents are patterned bytes from a fixed seed. The build takes 1.5 to 4
# minutes on two cores (nearly all of it FUSE round trips, so it swings with the
# machine's load); the image is a 3 GiB sparse file of which about 2.1 GiB is
# allocated, with an MFT of about 300 MiB.
# OUT.img.txt gets a summary (files, deleted, MFT size and extents, largest
# folder, build time).
#
# The build is skipped when OUT.img exists and is newer than this script;
# FORCE=1 rebuilds anyway. Knobs (environment): BENCH_FILES (300000),
# BENCH_INBOX (43000), BENCH_FOLDERS (3000), BENCH_VOLUME_MIB (3072),
# BENCH_SEED (1). Needs root, /dev/fuse, ntfs-3g, sleuthkit and python3
# (scripts/install-deps.sh installs them).
set -Eeuo pipefail

SCRIPT=$(readlink -f "${BASH_SOURCE[0]}")
# shellcheck source=tools/script-helpers.sh
source "$(dirname "$SCRIPT")/../tools/script-helpers.sh"

[[ $# -eq 1 && $1 != -* ]] || { log "usage: $0 OUT.img"; exit 2; }
OUT=$1

if [[ -z ${FORCE:-} && -f $OUT && $OUT -nt $SCRIPT ]]; then
  log "make-bench-volume: $OUT is up to date"
  exit 0
fi

need_fuse_mount
need_tools ntfslabel istat fallocate python3 sha256sum

export BENCH_FILES=${BENCH_FILES:-300000}
export BENCH_INBOX=${BENCH_INBOX:-43000}
export BENCH_FOLDERS=${BENCH_FOLDERS:-3000}
export BENCH_SEED=${BENCH_SEED:-1}
VOLUME_MIB=${BENCH_VOLUME_MIB:-3072}

OUT_DIR=$(dirname "$OUT")
mkdir -p "$OUT_DIR"
WORK=$(mktemp -d "$OUT_DIR/.bench-volume.XXXXXX")
IMG="$WORK/volume.img"
MNT="$WORK/mnt"

cleanup() {
  local rc=$?
  release_ntfs "$MNT"
  rm -rf "$WORK"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

started=$(date +%s.%N)
log "make-bench-volume: building $OUT ($BENCH_FILES files, ${VOLUME_MIB} MiB volume); this takes 1.5 to 4 minutes, once"

format_ntfs "$IMG" "$VOLUME_MIB" Bench "$WORK/mkntfs.log"
ntfslabel --new-serial="$(printf 'bench%s' "$BENCH_SEED" | sha256sum | cut -c1-16)" "$IMG" Bench >/dev/null

# big_writes lets one request carry 128 KiB instead of 4 KiB
mount_ntfs "$IMG" "$MNT" "$WORK/ntfs-3g.log" streams_interface=windows,big_writes,noatime

python3 - "$MNT" "$WORK/stats.json" <<'PY'
import errno, json, math, os, random, sys, time

mnt, stats_path = sys.argv[1], sys.argv[2]
N_FILES = int(os.environ["BENCH_FILES"])
N_INBOX = int(os.environ["BENCH_INBOX"])
N_FOLDERS = int(os.environ["BENCH_FOLDERS"])
rng = random.Random(int(os.environ["BENCH_SEED"]))
t0 = time.monotonic()
phase_t = t0


def say(msg):
    print(f"   {time.monotonic() - t0:6.1f}s  {msg}", file=sys.stderr, flush=True)


def phase(name):
    global phase_t
    now = time.monotonic()
    stats["seconds"][name] = round(now - phase_t, 1)
    phase_t = now


stats = {"seconds": {}}

# --- content: one patterned buffer, files are slices of it -------------------
PATTERN = bytearray()
line = 0
while len(PATTERN) < (9 << 20):
    PATTERN += b"velmora bench volume %08d abcdefghijklmnopqrstuvwxyz 0123456789\n" % line
    line += 1
PATTERN = memoryview(bytes(PATTERN))
CHUNK = 1 << 20


def write_all(fd, size, salt):
    off = salt % (8 << 20)
    while size > 0:
        n = min(size, CHUNK)
        view = PATTERN[off:off + n]
        while view:
            done = os.write(fd, view)
            view = view[done:]
        size -= n
        off = (off + n) % (8 << 20)


O_NEW = os.O_WRONLY | os.O_CREAT | os.O_EXCL


def make_file(path, size, salt):
    fd = os.open(path, O_NEW, 0o644)
    try:
        write_all(fd, size, salt)
    finally:
        os.close(fd)


# --- names ------------------------------------------------------------------
WORDS = """alpha amber anchor april archive atlas autumn backup badge banner basil
beacon birch blue board bolt bridge budget cabin canvas carbon cedar chart
cherry circle client cobalt comet copper coral crane crystal daily delta
design draft eagle echo ember export falcon fern field final finance forest
fox garden glacier granite harbor hazel helix indigo invoice iris island
jasper journal juniper kernel lagoon lantern ledger lemon linen lotus maple
marble meadow memo mercury meteor minutes module north notes oak ocean olive
onyx orbit orchid outline pebble pepper photo pilot pine planet plum prairie
project quarter quartz raven receipt record report river robin saffron
sample scan season shadow sierra slate sketch solar spruce stone summary
summit survey tango thistle timber topaz travel tulip tundra update valley
velvet violet vista walnut willow winter zephyr""".split()
FOREIGN = ["résumé", "Übersicht", "données", "фото", "写真", "καλημέρα", "mañana",
           "Ångström", "日本語", "naïve", "Größe", "przegląd", "ملاحظات", "🎉"]
EXTS = ([".txt"] * 8 + [".jpg"] * 6 + [".png"] * 3 + [".pdf"] * 4 + [".docx"] * 3 +
        [".xlsx"] * 2 + [".cpp", ".h", ".py", ".js", ".css", ".html", ".md"] * 2 +
        [".json", ".log", ".csv", ".xml", ".mp3", ".zip", ".dll", ".dat", ".ini", ".tmp"])


def word():
    return rng.choice(WORDS)


def file_name(taken):
    while True:
        r = rng.random()
        if r < 0.35:
            base = f"{word()}-{word()}-{rng.randrange(1000):03d}"
        elif r < 0.6:
            base = f"{word().capitalize()} {word()} {rng.randrange(100)}"
        elif r < 0.8:
            base = f"IMG_{rng.randrange(100000):05d}"
        elif r < 0.97:
            base = f"{word()}_{rng.randrange(10**6)}"
        else:
            base = f"{rng.choice(FOREIGN)} {word()} {rng.randrange(100)}"
        name = base + rng.choice(EXTS)
        if name.lower() not in taken:
            taken.add(name.lower())
            return name


# --- sizes: heavy-tailed -------------------------------------------------------
def log_uniform(lo, hi):
    return int(math.exp(rng.uniform(math.log(lo), math.log(hi))))


def draw_size():
    u = rng.random()
    if u < 0.61:
        return 0 if u < 0.006 else rng.randrange(1, 640)
    if u < 0.93:
        return log_uniform(700, 8 << 10)
    if u < 0.995:
        return log_uniform(8 << 10, 64 << 10)
    if u < 0.9995:
        return log_uniform(64 << 10, 1 << 20)
    return log_uniform(1 << 20, 4 << 20)


# --- folder tree ------------------------------------------------------------
TOP = ["Users", "Projects", "Photos", "Music", "Archive", "Games", "Library",
       "Backups", "Shared", "Work", "Downloads", "Temp"]
CHILDREN = {1: (6, 14), 2: (3, 10), 3: (0, 8), 4: (0, 4), 5: (0, 0)}
folders = []             # (path, depth), creation order
queue = []
for top in TOP:
    folders.append(("/" + top, 1))
    queue.append(("/" + top, 1))
qi = 0
budget = max(N_FOLDERS - len(TOP) - 2, 0)
while qi < len(queue) and budget > 0:
    parent, depth = queue[qi]
    qi += 1
    lo, hi = CHILDREN[depth]
    taken = set()
    for _ in range(rng.randint(lo, hi)):
        if budget == 0:
            break
        while True:
            r = rng.random()
            if r < 0.5:
                name = word().capitalize()
            elif r < 0.8:
                name = f"{word()} {word()}"
            elif r < 0.95:
                name = f"{rng.choice([2015 + i for i in range(10)])}-{rng.randrange(1, 13):02d}"
            else:
                name = f"{rng.choice(FOREIGN)} {rng.randrange(10)}"
            if name.lower() not in taken:
                taken.add(name.lower())
                break
        path = f"{parent}/{name}"
        folders.append((path, depth + 1))
        queue.append((path, depth + 1))
        budget -= 1
folders.append(("/bulk", 1))
folders.append(("/bulk/inbox", 2))
INBOX = "/bulk/inbox"

# files per folder: a capped Pareto weight each
other_folders = [p for p, _ in folders if p not in ("/bulk", INBOX)]
n_other = N_FILES - N_INBOX
weights = [min(rng.paretovariate(1.2), 60.0) for _ in other_folders]
scale = n_other / sum(weights)
counts = {p: int(w * scale) for p, w in zip(other_folders, weights)}
short = n_other - sum(counts.values())
for p in rng.sample(other_folders, short) if short <= len(other_folders) else rng.choices(other_folders, k=short):
    counts[p] += 1
counts[INBOX] = N_INBOX
counts["/bulk"] = 0

plan = {}                # folder -> [(name, size)]
for p, _ in folders:
    taken = set()
    if p == INBOX:
        # mail: three in four resident, the rest up to 48 KiB
        plan[p] = [(f"{i:06d} {word()} {word()}.eml",
                    rng.randrange(300, 640) if rng.random() < 0.75 else log_uniform(700, 48 << 10))
                   for i in range(N_INBOX)]
    else:
        plan[p] = [(file_name(taken), draw_size()) for _ in range(counts[p])]
giants = rng.sample(other_folders, 3)
for p, mib in zip(giants, (12, 24, 48)):
    plan[p].append((f"{word()}-image-{mib}.vhd", mib << 20))
stats["planned_data_bytes"] = sum(s for files in plan.values() for _, s in files)
say(f"planned {len(folders)} folders, {sum(len(f) for f in plan.values())} files, "
    f"{stats['planned_data_bytes'] / 2**30:.2f} GiB of data")

# --- create -----------------------------------------------------------------
for p, _ in folders:
    os.mkdir(mnt + p)
phase("folders")

# folders in a shuffled order, the inbox in eight slices among them
order = [p for p in other_folders]
rng.shuffle(order)
jobs = [(p, 0, len(plan[p])) for p in order]
slice_len = -(-N_INBOX // 8)
for k in range(0, N_INBOX, slice_len):
    jobs.insert(rng.randrange(len(jobs) + 1), (INBOX, k, min(k + slice_len, N_INBOX)))
created = 0
streams = 0
salt = 0
for p, a, b in jobs:
    base = mnt + p + "/"
    for name, size in plan[p][a:b]:
        salt += 7919
        make_file(base + name, size, salt)
        if size > 4096 and rng.random() < 0.01:
            fd = os.open(base + name + ":Zone.Identifier", O_NEW, 0o644)
            os.write(fd, b"[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://example.org/%d\r\n" % salt)
            os.close(fd)
            streams += 1
        created += 1
        if created % 50000 == 0:
            say(f"created {created} files")
phase("create")
stats["files_created"] = created
stats["folders_created"] = len(folders)
stats["streams"] = streams
say(f"created {created} files and {len(folders)} folders")

# --- ballast: the free space goes to one live file ---------------------------
# so that after the deletions the only room left is the holes they leave
os.sync()
ballast = mnt + "/pagefile.sys"
fd = os.open(ballast, O_NEW, 0o644)
zeros = bytes(CHUNK)
ballast_bytes = 0
try:
    while True:
        try:
            n = os.write(fd, zeros)
        except OSError as e:
            if e.errno in (errno.ENOSPC, errno.EFBIG):
                break
            raise
        if n == 0:
            break
        ballast_bytes += n
finally:
    os.close(fd)
stats["ballast_bytes"] = ballast_bytes
phase("ballast")
say(f"a ballast file of {ballast_bytes >> 20} MiB took the free space")

# --- delete -----------------------------------------------------------------
# four whole trees at depth 2-3 with between 1,000 and 10,000 files in them
subtree_files = {}
for p, d in folders:
    if p.startswith("/bulk"):
        continue
    n = len(plan[p])
    parts = p.split("/")
    for i in range(2, len(parts) + 1):
        anc = "/".join(parts[:i])
        subtree_files[anc] = subtree_files.get(anc, 0) + n
depth_of = dict(folders)
candidates = [p for p, n in subtree_files.items() if depth_of[p] in (2, 3) and 1000 <= n <= 10000]
rng.shuffle(candidates)
trees = []
for c in candidates:
    if len(trees) == 4:
        break
    if any(c.startswith(t + "/") or t.startswith(c + "/") for t in trees):
        continue
    trees.append(c)
in_tree = lambda p: any(p == t or p.startswith(t + "/") for t in trees)

victims = []
tree_files = 0
for p, _ in folders:
    if in_tree(p):
        victims += [p + "/" + n for n, _ in plan[p]]
        tree_files += len(plan[p])
inbox_deleted = [INBOX + "/" + n for i, (n, _) in enumerate(plan[INBOX]) if i % 40 != 17]
victims += inbox_deleted
rest = [p for p in other_folders if not in_tree(p)]
rest_files = sum(len(plan[p]) for p in rest)
target = N_FILES // 2 - len(victims)
rate = max(0.0, min(1.0, target / rest_files)) if rest_files else 0.0
for p in rest:
    r = max(0.0, min(1.0, rate + rng.uniform(-0.35, 0.35)))
    victims += [p + "/" + n for n, _ in plan[p] if rng.random() < r]
# folder by folder, the folders in a random order and the files within each
# too (several times faster through ntfs-3g than a fully random order)
by_folder = {}
for v in victims:
    by_folder.setdefault(v.rsplit("/", 1)[0], []).append(v)
groups = list(by_folder.values())
rng.shuffle(groups)
victims = []
for g in groups:
    rng.shuffle(g)
    victims += g
for i, v in enumerate(victims):
    os.unlink(mnt + v)
    if (i + 1) % 50000 == 0:
        say(f"deleted {i + 1} files")
tree_folders = [p for p, _ in folders if in_tree(p)]
for p in sorted(tree_folders, key=lambda q: -q.count("/")):
    os.rmdir(mnt + p)
phase("delete")
stats["deleted_trees"] = trees
stats["deleted_tree_files"] = tree_files
stats["deleted_folders"] = len(tree_folders)
stats["inbox_deleted"] = len(inbox_deleted)
stats["files_deleted"] = len(victims)
say(f"deleted {len(victims)} files ({len(inbox_deleted)} of the inbox, {tree_files} in {len(trees)} "
    f"whole trees) and {len(tree_folders)} folders")

# --- late files: written into the holes, so fragmented; half deleted again ---
os.mkdir(mnt + "/Late")
late = []
taken = set()
# small ones mostly find a hole of their own; the large ones (2-12 MiB) are
# bigger than nearly every hole and end up in 5 to 30 pieces
sizes = [log_uniform(16 << 10, 256 << 10) for _ in range(2000)]
sizes += [log_uniform(2 << 20, 12 << 20) for _ in range(24)]
for i, size in enumerate(sizes):
    name = file_name(taken)
    try:
        make_file(mnt + "/Late/" + name, size, i * 104729)
    except OSError as e:
        if e.errno == errno.ENOSPC:
            os.unlink(mnt + "/Late/" + name)
            break
        raise
    late.append(name)
late_deleted = late[::2]
for name in late_deleted:
    os.unlink(mnt + "/Late/" + name)
phase("late")
stats["late_files"] = len(late)
stats["late_data_bytes"] = sum(sizes[:len(late)])
stats["late_deleted"] = len(late_deleted)
stats["files_created"] += len(late) + 1
stats["files_deleted"] += len(late_deleted)
stats["folders_created"] += 1
say(f"wrote {len(late)} late files into the holes and deleted {len(late_deleted)} of them")

live_counts = {p: len(plan[p]) for p, _ in folders}
largest = max(live_counts, key=live_counts.get)
stats["largest_folder"] = largest
stats["largest_folder_files"] = live_counts[largest]
stats["largest_folder_deleted"] = len(inbox_deleted) if largest == INBOX else None
stats["largest_other_folder_files"] = max(v for p, v in live_counts.items() if p != INBOX)
stats["seconds"]["python_total"] = round(time.monotonic() - t0, 1)
with open(stats_path, "w") as f:
    json.dump(stats, f, indent=1)
PY

unmount_ntfs "$MNT"
# the ballast's zeros become holes again
fallocate --dig-holes "$IMG"

# the MFT's size and extents as the unmounted image holds them
# shellcheck disable=SC2016  # a Python program, not a shell expansion
mft=$(istat -r "$IMG" 0 | python3 -c '
import re, sys
text = sys.stdin.read()
m = re.search(r"Type: \$DATA \(128-\d+\)\s+Name: N/A\s+Non-Resident\s+size: (\d+)", text)
runs = [int(n) for n in re.findall(r"Starting address: \d+, length: (\d+)", text[m.end():].split("Type:")[0])]
print(m.group(1), sum(runs), len(runs))
')
read -r mft_bytes mft_clusters mft_extents <<<"$mft"
finished=$(date +%s.%N)

python3 - "$WORK/stats.json" "$OUT" "$IMG" "$mft_bytes" "$mft_clusters" "$mft_extents" \
  "$started" "$finished" "$VOLUME_MIB" >"$WORK/summary.txt" <<'PY'
import json, os, sys
stats_path, out, img, mft_bytes, mft_clusters, mft_extents, t0, t1, vol_mib = sys.argv[1:]
s = json.load(open(stats_path))
st = os.stat(img)
with open(img, "rb") as f:
    boot = f.read(512)
cluster = int.from_bytes(boot[0x0B:0x0D], "little") * boot[0x0D]
raw = int.from_bytes(boot[0x40:0x41], "little", signed=True)
record = cluster * raw if raw > 0 else 1 << -raw
rows = [
    ("image", os.path.basename(out)),
    ("volume_bytes", st.st_size),
    ("image_allocated_bytes", st.st_blocks * 512),
    ("files_created", s["files_created"]),  # the ballast file included
    ("folders_created", s["folders_created"]),
    ("files_deleted", s["files_deleted"]),
    ("files_live", s["files_created"] - s["files_deleted"]),
    ("folders_deleted", s["deleted_folders"]),
    ("deleted_trees", ", ".join(s["deleted_trees"])),
    ("deleted_tree_files", s["deleted_tree_files"]),
    ("largest_folder", s["largest_folder"]),
    ("largest_folder_files", s["largest_folder_files"]),
    ("largest_folder_deleted", s["largest_folder_deleted"]),
    ("largest_other_folder_files", s["largest_other_folder_files"]),
    ("named_streams", s["streams"]),
    ("late_files_in_holes", s["late_files"]),
    ("late_files_deleted", s["late_deleted"]),
    ("file_data_bytes", s["planned_data_bytes"] + s["late_data_bytes"]),
    ("ballast_bytes", s["ballast_bytes"]),
    ("mft_bytes", mft_bytes),
    ("cluster_bytes", cluster),
    ("mft_record_bytes", record),
    ("mft_records", int(mft_bytes) // record),
    ("mft_clusters", mft_clusters),
    ("mft_extents", mft_extents),
    ("build_seconds", round(float(t1) - float(t0), 1)),
    ("phase_seconds", " ".join(f"{k}={v}" for k, v in s["seconds"].items())),
]
for k, v in rows:
    print(f"{k}\t{v}")
PY

cp "$WORK/summary.txt" "$OUT.txt"
mv -f "$IMG" "$OUT"
touch "$OUT"
log "make-bench-volume: built $OUT in $(grep '^build_seconds' "$OUT.txt" | cut -f2) s"
sed 's/^/   /' "$OUT.txt" >&2
