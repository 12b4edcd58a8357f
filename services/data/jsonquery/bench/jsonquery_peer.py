#!/usr/bin/python3
# The peer of jsonquery_bench: the same 100,000 rows x 8 columns through /usr/bin/python3's
# json.loads plus the column inference, and json.dumps(..., ensure_ascii=True,
# separators=(',', ':')). Run the benchmark with QV_JSONQUERY_BENCH_DIR=DIR first, then this
# with DIR: it loads the benchmark's rows.json and says whether its text equals ours.json.
import json, re, statistics, sys, time


def infer(rows):
    # Columns in first-seen order, matched ignoring case: a number gives float, a boolean
    # boolean, anything else text; a clash gives text; all-null columns become text.
    columns, kinds, sizes = {}, [], []
    for row in rows:
        for key, value in row.items():
            index = columns.setdefault(key.lower(), len(kinds))
            if index == len(kinds):
                kinds.append(None)
                sizes.append(0)
            if value is None:
                continue
            kind = 'bool' if isinstance(value, bool) else 'float' if isinstance(value, (int, float)) else 'text'
            if kinds[index] is None:
                kinds[index] = kind
            elif kinds[index] != kind:
                kinds[index] = 'text'
            if kind == 'text':
                sizes[index] = max(sizes[index], len(value if isinstance(value, str) else json.dumps(value)))
    return kinds, [min(max(s, 1), 32767) for s in sizes]


def median_ms(proc):
    times = []
    for _ in range(3):
        start = time.perf_counter()
        proc()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


folder = sys.argv[1]
text = open(folder + '/rows.json', encoding='utf-8').read()
rows = json.loads(text)
print('CreateFromJSON peer (loads + inference): %.0f ms' % median_ms(lambda: infer(json.loads(text))))
print('DataSetToJSONString peer (dumps): %.0f ms' %
      median_ms(lambda: json.dumps(rows, ensure_ascii=True, separators=(',', ':'))))
# Equal as JSON: the same values, and the same text once the hexadecimal digits of the
# "\u" escapes are read in one case (ours are upper case, Python's lower case).
ours = open(folder + '/ours.json', encoding='utf-8').read()
theirs = json.dumps(rows, ensure_ascii=True, separators=(',', ':'))
same_text = re.sub(r'\\u[0-9A-F]{4}', lambda m: m.group(0).lower(), ours) == theirs
print('equal JSON:', json.loads(ours) == rows and same_text)
