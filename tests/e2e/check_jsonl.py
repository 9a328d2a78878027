"""JSON Lines read by Python's own json module, numbers as decimals, give
the text block the same configuration prints: exactly, values far below the
double range included.

    python3 check_jsonl.py PROGRAM [FIELD...]
"""

import decimal
import json
import subprocess
import sys

program, fields = sys.argv[1], sys.argv[2:]
labels = ["CE_tr", "CE_pr", "DUE_tr", "DUE_pr", "SDC_tr", "SDC_pr"]
failures = 0
for digits in ("6", "17", "40"):
    text = subprocess.run([program, "--digits", digits, *fields], capture_output=True, text=True, check=True).stdout
    line = subprocess.run([program, "--digits", digits, "--output-format=jsonl", *fields], capture_output=True,
                          text=True, check=True).stdout
    record = json.loads(line, parse_float=decimal.Decimal)
    printed = dict(row.split(":", 1) for row in text.splitlines()[1:])
    if record["code"] != text.splitlines()[0]:
        failures += 1
        print(f"code {record['code']!r}, banner {text.splitlines()[0]!r}", file=sys.stderr)
    for label in labels:
        value, shown = record[label], printed[label]
        same = value == shown if isinstance(value, str) else value == decimal.Decimal(shown)
        if not same:
            failures += 1
            print(f"{label}: JSON {value!r}, text {shown!r}", file=sys.stderr)
sys.exit(1 if failures else 0)
