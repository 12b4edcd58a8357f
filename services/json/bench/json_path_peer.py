#!/usr/bin/python3
# The peer of json_path_bench: the same two documents through /usr/bin/python3's json.loads,
# then 100,000 lookups each, the path cut into tokens by re.findall and walked. Prints the
# median of three runs in milliseconds.
import json, re, statistics, time


def big():
    parts = ['{"id":%d,"name":"item %d","tags":["a","b","c"],"pad":"%s","nested":{"level":{"value":%d}}}'
             % (i, i, 'x' * 160, i) for i in range(20000)]
    return '{"data":[' + ','.join(parts) + ']}'


def wide():
    return '{' + ','.join('"key%d":{"v":%d}' % (i, i) for i in range(10000)) + '}'


TOKEN = re.compile(r'[^.\[\]]+|\[\d+\]')


def walk(doc, path):
    v = doc
    for t in TOKEN.findall(path):
        v = v[int(t[1:-1])] if t[0] == '[' else v[t]
    return v


def run(doc, paths):
    start = time.perf_counter()
    for n in range(100000):
        int(walk(doc, paths[n % 1000]))
    return time.perf_counter() - start


deep = json.loads(big())
flat = json.loads(wide())
deep_paths = ['data[%d].nested.level.value' % (i * 19) for i in range(1000)]
flat_paths = ['key%d.v' % (i * 10) for i in range(1000)]
print('deep %.1f' % (statistics.median(run(deep, deep_paths) for _ in range(3)) * 1000))
print('wide %.1f' % (statistics.median(run(flat, flat_paths) for _ in range(3)) * 1000))
