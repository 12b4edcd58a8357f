#!/usr/bin/python3
# The service objects' benchmark table: each case of ours beside its peer on this machine,
# the two run in turns for a few rounds (the machine is shared, so one run alone says little),
# medians and their ratio, and the same for the best round of each (the least disturbed run
# of either side: the lowest time, the highest rate). Usage: services/bench/bench_table.py [BUILD] [ROUNDS]
# BUILD defaults to build/fast. Ours are the Google Benchmark programs of services/json,
# services/data/jsonquery and services/crypto; the peers are /usr/bin/python3 (the bench
# folders' *_peer.py) and `openssl speed -evp ... -bytes 16384`.
import json, os, re, statistics, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build/fast'))
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
PYTHON = '/usr/bin/python3'


def ours(program, env=None):
    """Real time in ms (or bytes per second) of each benchmark of one program."""
    out = subprocess.run([os.path.join(BUILD, program), '--benchmark_format=json'], capture_output=True,
                         text=True, check=True, env=dict(os.environ, **(env or {}))).stdout
    result = {}
    for b in json.loads(out)['benchmarks']:
        name = b['name'].split('/iterations')[0]
        result[name] = b['real_time'] if name.startswith('BM_Script') else b.get('bytes_per_second') or b['real_time']
    return result


def openssl(algorithm):
    out = subprocess.run(['openssl', 'speed', '-evp', algorithm, '-bytes', '16384', '-seconds', '1'],
                         capture_output=True, text=True, check=True).stdout.strip().splitlines()[-1]
    return float(out.split()[-1].rstrip('k')) * 1000  # bytes per second


samples = {}


def add(key, value):
    samples.setdefault(key, []).append(value)


folder = tempfile.mkdtemp()
ciphers = {'BM_AesCbc': 'aes-128-cbc', 'BM_AesCtr': 'aes-128-ctr', 'BM_AesGcm': 'aes-128-gcm',
           'BM_AesCfb128': 'aes-128-cfb', 'BM_Sha256': 'sha256', 'BM_Sha3_256': 'sha3-256'}
equal = True
for _ in range(ROUNDS):
    for name, value in ours('services/json/qv_services_json_bench').items():
        add(('ours', name), value)
    for line in subprocess.run([PYTHON, os.path.join(ROOT, 'services/json/bench/json_path_peer.py')],
                               capture_output=True, text=True, check=True).stdout.splitlines():
        kind, ms = line.split()
        add(('peer', 'BM_PathLookupsDeepDocument' if kind == 'deep' else 'BM_PathLookupsWideObject'), float(ms))
    for name, value in ours('services/data/jsonquery/qv_services_jsonquery_bench',
                            {'QV_JSONQUERY_BENCH_DIR': folder}).items():
        add(('ours', name), value)
    peer = subprocess.run([PYTHON, os.path.join(ROOT, 'services/data/jsonquery/bench/jsonquery_peer.py'), folder],
                          capture_output=True, text=True, check=True).stdout
    add(('peer', 'BM_CreateFromJSON'), float(re.search(r'CreateFromJSON peer.*: (\d+)', peer).group(1)))
    add(('peer', 'BM_DataSetToJSONString'), float(re.search(r'DataSetToJSONString peer.*: (\d+)', peer).group(1)))
    equal = equal and 'equal JSON: True' in peer
    for name, value in ours('services/crypto/qv_services_crypto_bench').items():
        add(('ours', name), value)
    for name, algorithm in ciphers.items():
        add(('peer', name), openssl(algorithm))

rows = [('100,000 path lookups, 5 MB document', 'BM_PathLookupsDeepDocument', 'time', 1.0),
        ('100,000 path lookups, 10,000-key object', 'BM_PathLookupsWideObject', 'time', 1.0),
        ('DataSetToJSONString, 100,000 x 8', 'BM_DataSetToJSONString', 'time', 1.5),
        ('CreateFromJSON of that text', 'BM_CreateFromJSON', 'time', 1.0)] + \
       [(name[3:], name, 'rate', 0.8) for name in ciphers]
print('| Case | Ours (median) | Peer (median) | Ratio | Ratio of the best runs | Goal |')
print('|---|---|---|---|---|---|')
for title, key, kind, goal in rows:
    mine, theirs = samples[('ours', key)], samples[('peer', key)]
    ratio = statistics.median(mine) / statistics.median(theirs)
    if kind == 'time':
        best = min(mine) / min(theirs)
        print('| %s | %.0f ms | %.0f ms | %.2fx | %.2fx | <= %.1fx |' %
              (title, statistics.median(mine), statistics.median(theirs), ratio, best, goal))
    else:
        best = max(mine) / max(theirs)
        print('| %s | %.0f MB/s | %.0f MB/s | %.2fx | %.2fx | >= %.1fx |' %
              (title, statistics.median(mine) / 1e6, statistics.median(theirs) / 1e6, ratio, best, goal))
for size in (1, 16):
    for op in ('Encrypt', 'Hash'):
        key = 'BM_Script%s/%d' % (op, size)
        print('| script %s of %d MiB | %.1f ms | | | linear |' % (op, size, statistics.median(samples[('ours', key)])))
print('DataSetToJSONString text equal to the peer\'s JSON:', equal)
