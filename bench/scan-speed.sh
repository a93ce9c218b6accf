#!/usr/bin/env bash
# How fast vkm-dbf walks a large table, beside reading the same file with cat: the
# median of several runs of each command, and its ratio to cat's median, from one run
# of this script (the file is in the page cache for all of them). Wall time, and the
# processor time the command used (user + system), which other work on a busy machine
# does not stretch.
#   bash bench/scan-speed.sh build/release/bin/vkm-dbf [RECORDS] [RUNS]
set -euo pipefail
tool=$(realpath "$1")
records=${2:-2000000}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One record as the tool writes it (a key with an index file, a number), every tenth
# copy of it marked deleted.
printf 'deleted,OBJEKT,DATA\n,BRNO,12.345\n*,ZDAR,1\n' |
  "$tool" create "$work/t.dbf" OBJEKT:C:8:idx=obj DATA:F:10:3 > /dev/null
python3 - "$tool" "$work" "$records" "$runs" <<'PY'
import resource, statistics, subprocess, sys, time
tool, work, records, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
table = f'{work}/t.dbf'

def info(name):
    out = subprocess.run([tool, 'info', table], capture_output=True, text=True).stdout
    return int(next(l.split()[-1] for l in out.splitlines() if l.startswith(name)))

# The table grown to `records` copies of its two records: the header's record count is
# the 4 bytes (little-endian) at offset 4, the end mark 0x1A follows the last record.
header, length = info('header length'), info('record length')
data = open(table, 'rb').read()
live, deleted = data[header:header + length], data[header + length:header + 2 * length]
body = (live * 9 + deleted) * (records // 10)
with open(table, 'wb') as f:
    f.write(data[:4] + (records // 10 * 10).to_bytes(4, 'little') + data[8:header] + body + b'\x1a')
size = len(body) + header + 1
subprocess.run([tool, 'reindex', table], check=True, stdout=subprocess.DEVNULL)
pristine = open(table, 'rb').read()

def used():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime

def timed(command, before=None):
    walls, cpus = [], []
    for _ in range(runs):
        if before: before()
        start, cpu = time.perf_counter(), used()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        walls.append(time.perf_counter() - start)
        cpus.append(used() - cpu)
    return statistics.median(walls), statistics.median(cpus)

def restore():
    open(table, 'wb').write(pristine)

print(f'table: {records // 10 * 10} records of {length} bytes, {size / 1e6:.0f} MB; '
      f'median of {runs} runs')
print(f'{"":28} {"wall":>12} {"ratio":>8} {"processor":>12} {"ratio":>8}')
base, baseCpu = timed(['cat', table])
print(f'{"cat FILE > /dev/null":28} {base * 1000:9.1f} ms {1:7.2f}x '
      f'{baseCpu * 1000:9.1f} ms {1:7.2f}x')
for label, command, before in [
        ('vkm-dbf info', [tool, 'info', table], None),
        ('vkm-dbf dump', [tool, 'dump', table], None),
        ('vkm-dbf reindex', [tool, 'reindex', table], None),
        ('vkm-dbf pack', [tool, 'pack', table], restore)]:
    t, cpu = timed(command, before)
    print(f'{label:28} {t * 1000:9.1f} ms {t / base:7.2f}x '
          f'{cpu * 1000:9.1f} ms {cpu / max(baseCpu, 1e-9):7.2f}x')
PY
