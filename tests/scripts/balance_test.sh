#!/usr/bin/env bash
# scripts/balance on one map x one difficulty x two seeds: all three files, one result a game.
#   balance_test.sh HOLDOUT_EXE OUT_DIR
set -euo pipefail
exe=$1 out=$2
root="$(dirname "$0")/../.."
if ! /usr/bin/python3 -c "import matplotlib" 2>/dev/null; then
  echo "SKIP: python3-matplotlib is missing (scripts/setup installs it)"
  exit 77
fi
rm -rf "$out"
"$root/scripts/balance" --maps 2 --difficulties 1 --seeds 2 --jobs 2 --out "$out" --exe "$exe"
for f in results.jsonl summary.csv balance.png; do
  [ -s "$out/$f" ] || { echo "FAIL: no $out/$f"; exit 1; }
done
/usr/bin/python3 - "$out" <<'PY'
import csv, json, sys
out = sys.argv[1]
rows = [json.loads(l) for l in open(f"{out}/results.jsonl")]
assert sorted(r["seed"] for r in rows) == [1, 2], rows
for r in rows:
    # The prepared record's map reached the game: map 2 is the record's playerMap 1.
    assert r["map"] == 1 and r["difficulty"] == 0, r
    assert r["exitCode"] == 0 and r["finished"], r
    for field in ("victory", "secondsSurvived", "kills", "coinsGained", "damageTaken", "damageDealt", "levelUpPicks"):
        assert field in r, field
table = list(csv.DictReader(open(f"{out}/summary.csv")))
assert len(table) == 1 and table[0]["map"] == "2" and table[0]["games"] == "2", table
wins = sum(1 for r in rows if r["victory"])
assert float(table[0]["win_rate"]) == wins / 2, (table, wins)
assert open(f"{out}/balance.png", "rb").read(8) == b"\x89PNG\r\n\x1a\n"
PY
echo "balance: ok"
