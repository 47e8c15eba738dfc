#!/usr/bin/env bash
# scripts/balance --progression on one new player and two runs: the runs follow each other on one
# data folder, the hub spends between them, and the table, the chart and the rows agree.
#   balance_progression_test.sh HOLDOUT_EXE OUT_DIR
set -euo pipefail
exe=$1 out=$2
root="$(dirname "$0")/../.."
if ! /usr/bin/python3 -c "import matplotlib" 2>/dev/null; then
  echo "SKIP: python3-matplotlib is missing (scripts/setup installs it)"
  exit 77
fi
rm -rf "$out"
"$root/scripts/balance" --progression 2 --jobs 1 --out "$out" --exe "$exe" 2>"$out.err" || { cat "$out.err"; exit 1; }
cat "$out.err"
for f in progression.jsonl progression.csv progression.png; do
  [ -s "$out/$f" ] || { echo "FAIL: no $out/$f"; exit 1; }
done
grep -q "balance: player 1 \(won map 3 in run\|did not win map 3 in 2 runs\)" "$out.err" || { echo "FAIL: no map 3 line"; exit 1; }
if "$root/scripts/balance" --progression 2 --maps 2 --out "$out/refused" --exe "$exe" 2>/dev/null; then
  echo "FAIL: --maps was taken with --progression"; exit 1
fi
/usr/bin/python3 - "$out" <<'PY'
import csv, json, sys
out = sys.argv[1]
rows = [json.loads(l) for l in open(f"{out}/progression.jsonl")]
assert [(r["player"], r["run"], r["seed"]) for r in rows] == [(1, 1, 1001), (1, 2, 1002)], rows
for r in rows:
    assert r["exitCode"] == 0 and r["finished"], r
    # One stay before the run and one after it, and the record's balance is what the last one left.
    visits = r["hubVisits"]
    assert [v["beforeRun"] for v in visits] == [1, None], visits
    assert r["coinLeft"] == visits[-1]["wallet"]["coin"], r
    assert r["talentRanks"] == visits[-1]["talentRanks"], r
    assert r["coinSpent"] == sum(v["spent"]["coin"] for v in visits), r
first, second = rows
# A new player: nothing to buy before the first run, and the first run's coins spent after it.
assert first["map"] == 0 and first["difficulty"] == 0, first
assert first["hubVisits"][0]["bought"] == [], first
assert first["coinLeft"] == first["coinsGained"] - first["coinSpent"], first
if first["coinsGained"] >= 50:
    assert first["talentRanks"] >= 1 and first["bought"][0] == "talent 1_Fortified Endurance 1", first
# The second run came back to the first one's record: its map follows the first one's result, and
# nothing it held was lost.
assert second["map"] == (1 if first["victory"] else 0), (first, second)
assert second["talentRanks"] >= first["talentRanks"], (first, second)
assert second["coinLeft"] == first["coinLeft"] + second["coinsGained"] - second["coinSpent"], (first, second)
table = list(csv.DictReader(open(f"{out}/progression.csv")))
assert [t["run"] for t in table] == ["1", "2"], table
assert table[1]["wins"] == str(int(second["victory"] is True)), table
assert float(table[1]["mean_talent_ranks"]) == second["talentRanks"], table
assert open(f"{out}/progression.png", "rb").read(8) == b"\x89PNG\r\n\x1a\n"
PY
echo "balance progression: ok"
