#!/usr/bin/env bash
# scripts/package: the Debian package lists what it should, and its binary, unpacked outside the
# build and source folders, finds its own content, reaches the hub headless and exits 0.
#   package_test.sh OUT_DIR
set -euo pipefail
out=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$out"
"$root/scripts/package" --out "$out/deb" >/dev/null
deb=$(ls "$out"/deb/holdout_*.deb)

info=$(dpkg-deb --info "$deb")
for want in "Package: holdout" "Section: games" "libsdl2-2.0-0" "libbullet" "libepoxy0" "fonts-dejavu-core"; do
  grep -q "$want" <<<"$info" || { echo "FAIL: dpkg-deb --info has no \"$want\":"; echo "$info"; exit 1; }
done
contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }')
for want in ./usr/games/holdout ./usr/share/games/holdout/content/scenes/NewHome.json \
            ./usr/share/games/holdout/content/scenes/build.json ./usr/share/applications/holdout.desktop \
            ./usr/share/icons/hicolor/512x512/apps/holdout.png ./usr/share/icons/hicolor/192x192/apps/holdout.png; do
  grep -qx -- "$want" <<<"$contents" || { echo "FAIL: the package has no $want"; exit 1; }
done
if grep -q -- "test_\|bench" <<<"$contents"; then echo "FAIL: tests or benchmarks in the package"; exit 1; fi

tree=$out/unpacked
dpkg -x "$deb" "$tree"
grep -q "^Exec=/usr/games/holdout$" "$tree/usr/share/applications/holdout.desktop"
cd "$out"  # no content folder here: the binary must find the unpacked one
"$tree/usr/games/holdout" --headless --quiet --seconds 8 --data-dir "$out/data" --trace "$out/trace.jsonl"
grep -q '"scene":"NewHome"' "$out/trace.jsonl" || { echo "FAIL: the hub was not reached"; tail -3 "$out/trace.jsonl"; exit 1; }

# The content it read is the unpacked one: a build list broken there stops it with a content error.
echo '{"scenes": ["Nowhere"]}' > "$tree/usr/share/games/holdout/content/scenes/build.json"
set +e
message=$("$tree/usr/games/holdout" --headless --quiet --seconds 1 --data-dir "$out/data" 2>&1)
code=$?
set -e
[ $code -ne 0 ] && grep -q "$tree/usr/share/games/holdout/content" <<<"$message" \
  || { echo "FAIL: the unpacked binary did not read its own content (exit $code): $message"; exit 1; }
echo "ok: $deb"
