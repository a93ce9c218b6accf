#!/usr/bin/env bash
# The sequence of writes another process could see on a table while vkm-dbf appends three
# records: one "offset: bytes" line per write to the table file (the one create builds in
# its scratch folder), from strace. Run it on
# two builds and diff the outputs to show a change of transport kept every write.
#   bash bench/write-sequence.sh build/release/bin/vkm-dbf > after.txt
set -euo pipefail
tool=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'DELETED,DATUM,CAS\n,20240307,9.05\n,20240308,9.10\n,20240309,9.15\n' > "$work/rows.csv"
ASAN_OPTIONS=detect_leaks=0 strace -f -qq -xx -s 65536 -e trace=openat,lseek,write,pwrite64,close -o "$work/trace" \
  "$tool" create "$work/t.dbf" DATUM:D:8 CAS:F:6:2 < "$work/rows.csv" > /dev/null
python3 - "$work/trace" "$work" <<'PY'
import re, sys
trace, folder = sys.argv[1], sys.argv[2]
fds, pos = {}, {}  # fd -> path, fd -> position of the shared file offset
def data(text): return bytes.fromhex(text.replace('\\x', ''))
for line in open(trace):
    line = re.sub(r'^\d+\s+', '', line.strip())
    if m := re.match(r'openat\(\w+, "([^"]+)".*\)\s+=\s+(\d+)', line):
        fds[int(m[2])] = data(m[1]).decode(errors='replace'); pos[int(m[2])] = 0
    elif m := re.match(r'close\((\d+)\)', line):
        fds.pop(int(m[1]), None)
    elif m := re.match(r'lseek\((\d+), -?\d+, \w+\)\s+=\s+(\d+)', line):
        pos[int(m[1])] = int(m[2])
    elif m := re.match(r'write\((\d+), "([^"]*)", (\d+)\)\s+=\s+(\d+)', line):
        fd = int(m[1])
        if fd in fds and fds[fd].startswith(folder) and fds[fd].endswith('.tmp/t.dbf'):
            print(f'{pos[fd]}: {data(m[2]).hex()}')
        if fd in pos: pos[fd] += int(m[4])
    elif m := re.match(r'pwrite64\((\d+), "([^"]*)", \d+, (\d+)\)\s+=\s+\d+', line):
        fd = int(m[1])
        if fd in fds and fds[fd].startswith(folder) and fds[fd].endswith('.tmp/t.dbf'):
            print(f'{m[3]}: {data(m[2]).hex()}')
PY
