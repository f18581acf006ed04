#!/usr/bin/env bash
# formview render under an address-space cap, as on a machine short of
# memory. The cap is found, not guessed: the least one under which the
# program renders a small picture (its libraries, its fonts) is sought
# first, to a quarter of a MiB, and the cases below are that much and a
# little more.
#  - 48 MiB more than that renders a picture 32767 wide and 1024 high,
#    whose frame alone would be 128 MiB, and the widest sheet there may be
#    (292 MB whole): render holds one band, never a whole picture. The
#    sheet's bands alone are 40 MiB (32 MiB for its own rows, 8 for a
#    picture's), so the other 8 MiB are the room a render of that width
#    takes beyond the small one (the compressor's and the rows' buffers).
#  - 4 MiB more than that cannot hold the band of a picture 32767 wide
#    (8 MiB): render says "out of memory rendering 32767x64" in words, ends
#    with exit code 1 and leaves no file; so does the sheet with room for
#    its pictures' bands but not for its own.
#
# A sanitizer build reserves far more address space than any such cap, so
# there the test is skipped (exit code 77).
#
# Usage: memory-cap.sh FORMVIEW FORM WORKDIR plain|sanitized
set -euo pipefail
TOOL=$1 FORM=$2 WORK=$3 BUILD=$4
if [ "$BUILD" = sanitized ]; then
  echo "SKIP: a sanitizer build cannot run under an address-space cap"
  exit 77
fi
rm -rf "$WORK"
mkdir -p "$WORK/out"
ulimit -c 0

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# capped KIB ARGS...: the tool under a cap of KIB KiB, its standard error in
# $WORK/err; gives its exit code. The shell's own report of a crash (below
# the least cap, fontconfig can crash while it runs out of memory) is kept
# out of the log. fontconfig can also hang there, waiting for a lock that
# its failed allocation left taken: a run gets 20 seconds (a render here
# takes well under one), and one that takes longer fails with 124.
capped() {
  local kib=$1
  shift
  { (ulimit -v "$kib" && exec timeout -k 2 20 "$TOOL" "$@") >/dev/null 2>"$WORK/err"; } 2>/dev/null
}

small() {
  capped "$1" render "$FORM" --size 16x16 --out "$WORK/small.png"
}

# Down from 512 MiB in steps of 16 MiB to the first cap that fails, then
# halving the step between that and the last that passed. Only the first
# failure from above counts: far lower caps can pass again (no thread can
# be had for loading the fonts, which are then loaded without one).
pass=$((512 * 1024))
small "$pass" || fail "a small render fails even under $pass KiB: $(cat "$WORK/err")"
low=$((pass - 16384))
while small "$low"; do
  pass=$low
  low=$((low - 16384))
  ((low > 0)) || fail "a small render passes under every cap"
done
while ((pass - low > 256)); do
  mid=$(((pass + low) / 2))
  if small "$mid"; then pass=$mid; else low=$mid; fi
done
# A cap a little above that one can still fail: fontconfig loads on a
# thread, whose first allocations take address space of their own, and it
# does not survive running short in them. The need is the least cap from
# which on the small render passes under every cap up to 20 MiB above, in
# steps of 1 MiB (the cases below stay within that).
clean=0
probe=$pass
while ((clean < 20)); do
  probe=$((probe + 1024))
  if small "$probe"; then
    clean=$((clean + 1))
  else
    pass=$((probe + 1024)) clean=0
  fi
done
echo "a small render needs $pass KiB of address space"

# png_size FILE: the width and height in a PNG's header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'
}

# The widest sheet there may be: four pictures and five margins of 12.
WIDEST_SHEET=(--sheet --size 32752x300 --size 32752x512 --size 32752x100 --size 32752x64)
roomy=$((pass + 48 * 1024))
capped "$roomy" render "$FORM" --size 32767x1024 --out "$WORK/out/tall.png" ||
  fail "32767x1024 under $roomy KiB: $(cat "$WORK/err")"
[ "$(png_size "$WORK/out/tall-32767x1024.png")" = 32767x1024 ] || fail "tall.png is not 32767x1024"
capped "$roomy" render "$FORM" "${WIDEST_SHEET[@]}" --out "$WORK/out/sheet.png" ||
  fail "the sheet under $roomy KiB: $(cat "$WORK/err")"
[ "$(png_size "$WORK/out/sheet.png")" = 131068x556 ] || fail "sheet.png is not 131068x556"
rm -f "$WORK/out/"*

# expect_out_of_memory MORE MESSAGE ARGS...: the tool under MORE KiB above
# the small render's need fails with MESSAGE and leaves nothing.
expect_out_of_memory() {
  local cap=$((pass + $1)) message=$2
  shift 2
  local status=0
  capped "$cap" "$@" || status=$?
  [ "$status" = 1 ] || fail "$* under $cap KiB: exit code $status, $(cat "$WORK/err")"
  grep -qxF "formview: $message" "$WORK/err" || fail "$* under $cap KiB said: $(cat "$WORK/err")"
  ! grep -q "bad_alloc" "$WORK/err" || fail "$* under $cap KiB named the exception"
  [ -z "$(ls -A "$WORK/out")" ] || fail "$* under $cap KiB left $(ls -A "$WORK/out")"
}
expect_out_of_memory $((4 * 1024)) "out of memory rendering 32767x64" \
  render "$FORM" --size 32767x64 --out "$WORK/out/wide.png"
# Room for a picture's band and the spool, not for the sheet's band of
# 32 MiB.
expect_out_of_memory $((16 * 1024)) "out of memory writing the sheet of 131068x556" \
  render "$FORM" "${WIDEST_SHEET[@]}" --out "$WORK/out/sheet.png"
rm -rf "$WORK"
echo "PASS"
