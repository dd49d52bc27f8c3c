#!/usr/bin/env bash
# quorvin-mount against quorvin-unpack: every archive of the samples and of the fuzz corpus,
# mounted whole, with --cut-headers and with --convert, shows the files the unpacker writes with
# the same options, name for name and byte for byte; an archive the unpacker refuses is refused
# in the same words and with the same status. Then many readers at once, a mount point that will
# not do, a stop in the foreground, a mount point given relative to the current folder, an unmount
# that fails, the notes on damaged entries, an archive changed while mounted, and a mount killed
# outright.
#
#   tests/mount/mount-test.sh QUORVIN_MOUNT QUORVIN_UNPACK QUORVIN_SAMPLES CORPUS
#
# Exit status 77 (a skip, for ctest) where FUSE cannot mount here: no /dev/fuse, no fusermount3.
set -uo pipefail
mount_program=$1 unpack=$2 samples=$3 corpus=$4

if [ ! -c /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
    echo "mount-test: skipped: FUSE is not there (/dev/fuse, fusermount3)"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvin-mount-test.XXXXXX")
cleanup() {
    grep -o " $work/[^ ]*" /proc/mounts | while read -r point; do
        fusermount3 -u -z "$point" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "mount-test: FAILED: $*" >&2
    failures=$((failures + 1))
}
mounted() { grep -q " $1 fuse" /proc/mounts; }

"$samples" "$work/samples" >/dev/null || { echo "mount-test: quorvin-samples failed" >&2; exit 1; }
mkdir "$work/mnt"
probe=$("$mount_program" "$work/samples/sound.pak" "$work/mnt" 2>&1)
if ! mounted "$work/mnt"; then
    echo "mount-test: skipped: FUSE cannot mount here: $probe"
    exit 77
fi
fusermount3 -u "$work/mnt"

# compare ARCHIVE MODE...: the mount of ARCHIVE against the unpacker's folder, with MODE.
compare() {
    local archive=$1 label
    shift
    label="$(basename "$archive") ${*:-whole}"
    rm -rf "$work/out"
    local unpacked=0 mounted_status=0
    "$unpack" -q "$@" "$archive" "$work/out" >/dev/null 2>"$work/unpack.err" || unpacked=$?
    "$mount_program" "$@" "$archive" "$work/mnt" >/dev/null 2>"$work/mount.err" ||
        mounted_status=$?
    if ((mounted_status != 0)); then
        if ((unpacked != 1 && unpacked != 2)); then
            fail "$label: the mount failed ($mounted_status: $(cat "$work/mount.err")), the unpacker did not"
        elif ((mounted_status != unpacked)); then
            fail "$label: status $mounted_status, the unpacker's $unpacked"
        elif ((unpacked == 1)) &&
            ! diff <(sed 's/^quorvin-unpack: //' "$work/unpack.err") \
                <(sed 's/^quorvin-mount: //' "$work/mount.err") >/dev/null; then
            fail "$label: refused in other words: $(cat "$work/mount.err")"
        fi
        return
    fi
    if ((unpacked == 1)); then
        fail "$label: mounted an archive the unpacker refuses"
    fi
    local shown written
    shown=$(ls -A "$work/mnt" | LC_ALL=C sort)
    written=$(ls -A "$work/out" 2>/dev/null | grep -vx Extract.log | LC_ALL=C sort)
    if [ "$shown" != "$written" ]; then
        fail "$label: shows [$(echo $shown)], the unpacker wrote [$(echo $written)]"
    else
        local name
        for name in $shown; do
            cmp -s "$work/mnt/$name" "$work/out/$name" || fail "$label: $name differs"
        done
    fi
    # Read-only, the user's, dated like the archive.
    if [ -n "$shown" ]; then
        local first
        first=$(echo "$shown" | head -n 1)
        [ "$(stat -c '%a %u' "$work/mnt/$first")" = "444 $(id -u)" ] ||
            fail "$label: $first is $(stat -c '%a %u' "$work/mnt/$first")"
        [ "$(stat -c %Y "$work/mnt/$first")" = "$(stat -c %Y "$archive")" ] ||
            fail "$label: $first is not dated like the archive"
        if echo x 2>/dev/null >"$work/mnt/$first"; then
            fail "$label: $first could be written"
        fi
    fi
    [ "$(stat -c %a "$work/mnt")" = 555 ] || fail "$label: the folder is $(stat -c %a "$work/mnt")"
    fusermount3 -u "$work/mnt" || fail "$label: fusermount3 -u failed"
}

archives=("$work"/samples/*.pak "$corpus"/*)
for archive in "${archives[@]}"; do
    for mode in "" --cut-headers --convert; do
        # shellcheck disable=SC2086
        compare "$archive" $mode
    done
done
echo "mount-test: ${#archives[@]} archives compared in three modes"

# Many readers at once: each sees every byte.
"$unpack" -q --convert "$work/samples/texture.pak" "$work/conv" >/dev/null
expected=$(cd "$work/conv" && cat $(ls | grep -vx Extract.log) | md5sum)
"$mount_program" --convert "$work/samples/texture.pak" "$work/mnt"
for i in $(seq 1 8); do
    (cd "$work/mnt" && cat $(ls) | md5sum >"$work/reader.$i") &
done
wait
for i in $(seq 1 8); do
    [ "$(cat "$work/reader.$i")" = "$expected" ] || fail "reader $i saw other bytes"
done
fusermount3 -u "$work/mnt"

# A mount point that will not do, in both languages; nothing is mounted then.
touch "$work/not-a-folder"
mkdir -p "$work/full" && touch "$work/full/x"
sound=$work/samples/sound.pak
for case in "$work/full:not empty" "$work/not-a-folder:not a folder" "$work/nowhere:no such folder"; do
    point=${case%%:*} words=${case#*:}
    err=$(LANG=C.UTF-8 LC_ALL= LANGUAGE= "$mount_program" "$sound" "$point" 2>&1)
    status=$?
    ((status == 2)) || fail "mount point $point: status $status"
    [[ $err == "quorvin-mount: $point: $words: the mount point must be an empty folder" ]] ||
        fail "mount point $point: $err"
done
err=$(LANG=ru_RU.UTF-8 LC_ALL= LANGUAGE= "$mount_program" "$sound" "$work/full" 2>&1)
[[ $err == "quorvin-mount: $work/full: папка не пуста: точкой монтирования должна быть пустая папка" ]] ||
    fail "in Russian: $err"
err=$(LANG=ru_RU.UTF-8 LC_ALL= LANGUAGE= "$mount_program" "$work/nope.pak" "$work/mnt" 2>&1)
[[ $err == "quorvin-mount: Файл указан неверно [$work/nope.pak]" ]] || fail "in Russian: $err"

# In the foreground, SIGTERM unmounts and ends the program with status 0.
wait_mounted() {
    for _ in $(seq 1 100); do
        mounted "$1" && return 0
        sleep 0.05
    done
    return 1
}
"$mount_program" -f "$sound" "$work/mnt" 2>"$work/fg.err" &
pid=$!
wait_mounted "$work/mnt" || fail "-f: never mounted"
kill -TERM "$pid"
wait "$pid"
status=$?
((status == 0)) || fail "-f: status $status after SIGTERM"
mounted "$work/mnt" && fail "-f: still mounted after SIGTERM"

# A mount point relative to the current folder: the program works from "/" once mounted, and
# unmounts what it mounted all the same. The mount table names the archive by its whole path.
mkdir -p "$work/here/rel"
(cd "$work/here" && exec "$mount_program" -f ../samples/sound.pak rel 2>"$work/rel.err") &
pid=$!
wait_mounted "$work/here/rel" || fail "relative: never mounted"
grep -qF "$work/samples/sound.pak $work/here/rel fuse" /proc/mounts ||
    fail "relative: in the mount table as $(grep -F " $work/here/rel " /proc/mounts)"
kill -TERM "$pid"
wait "$pid"
status=$?
((status == 0)) || fail "relative: status $status after SIGTERM: $(cat "$work/rel.err")"
grep -qF " $work/here/rel " /proc/self/mountinfo && fail "relative: still mounted after SIGTERM"

# An unmount that fails (the folder above the mount point was renamed meanwhile) is said, with
# where the mount is left, and ends the program with status 2.
mkdir -p "$work/above/point"
LANG=C.UTF-8 LC_ALL= LANGUAGE= "$mount_program" -f "$sound" "$work/above/point" 2>"$work/left.err" &
pid=$!
wait_mounted "$work/above/point" || fail "left: never mounted"
mv "$work/above" "$work/moved"
kill -TERM "$pid"
wait "$pid"
status=$?
((status == 2)) || fail "left: status $status after a failed unmount"
left="$work/moved/point"
said="quorvin-mount: cannot unmount $left: it is left mounted with no program behind it;"
said+=" fusermount3 -u $left unmounts it"
grep -qxF "$said" "$work/left.err" || fail "left: $(cat "$work/left.err")"
fusermount3 -u "$left" || fail "left: fusermount3 -u failed"

# Entries the archive holds in part, and entries whose data offset lies outside it, each named as
# what they are.
notes=("snd-data-past-end:the archive holds 1 entry only in part, which shows as far as it goes: 0.mp3"
    "tex-negative-fields:2 entries show as empty files: their data offsets lie outside the archive: 1.wav, 3.7F")
for case in "${notes[@]}"; do
    err=$(LANG=C.UTF-8 LC_ALL= LANGUAGE= "$mount_program" "$corpus/${case%%:*}" "$work/mnt" 2>&1)
    mounted "$work/mnt" && fusermount3 -u "$work/mnt"
    [[ $err == "quorvin-mount: note: ${case#*:}" ]] || fail "${case%%:*}: $err"
done

# The archive changed while mounted: reads fail with EIO, and the reason is said once.
cp "$work/samples/texture.pak" "$work/changing.pak"
"$mount_program" -f "$work/changing.pak" "$work/mnt" 2>"$work/changed.err" &
pid=$!
wait_mounted "$work/mnt" || fail "changed: never mounted"
names=($(ls "$work/mnt"))
cat "$work/mnt/${names[0]}" >/dev/null || fail "changed: the first read failed"
printf 'x' >>"$work/changing.pak"
for name in "${names[@]:1}"; do
    if cat "$work/mnt/$name" >/dev/null 2>&1; then
        fail "changed: $name was read after the archive grew"
    fi
done
ls "$work/mnt" >/dev/null || fail "changed: the folder went"
kill -TERM "$pid"
wait "$pid"
said=$(grep -c "the archive has changed since it was mounted" "$work/changed.err")
((said == 1)) || fail "changed: said $said times: $(cat "$work/changed.err")"

# Killed outright, it leaves a mount point that fusermount3 -u clears.
"$mount_program" -f "$sound" "$work/mnt" 2>/dev/null &
pid=$!
wait_mounted "$work/mnt" || fail "killed: never mounted"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
# Mounted on again, it is refused with the system's reason and the way out.
err=$(LANG=C.UTF-8 LC_ALL= LANGUAGE= "$mount_program" "$sound" "$work/mnt" 2>&1)
status=$?
((status == 2)) || fail "killed: mounted on again with status $status"
said="quorvin-mount: $work/mnt: Transport endpoint is not connected: a file system whose program"
said+=" has ended is still mounted there; fusermount3 -u $work/mnt unmounts it"
[[ $err == "$said" ]] || fail "killed: mounted on again: $err"
fusermount3 -u "$work/mnt" || fail "killed: fusermount3 -u failed"
[ -z "$(ls -A "$work/mnt")" ] || fail "killed: the mount point is not empty afterwards"

if ((failures > 0)); then
    echo "mount-test: $failures failures" >&2
    exit 1
fi
echo "mount-test: all checks passed"
