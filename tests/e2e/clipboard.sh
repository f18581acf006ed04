#!/usr/bin/env bash
# The clipboard on a real X display, against real clients: text the program
# copies is read exactly by xclip from CLIPBOARD and PRIMARY, in every form
# the program offers (UTF8_STRING, STRING, TEXT, through MULTIPLE); 8 MiB
# that xclip holds is pasted whole (in parts, INCR), and 32 MiB that the
# program copies is read whole by xclip; text over the 64 MiB limit is
# refused both ways and nothing of it delivered; another program's text
# that is not UTF-8 arrives repaired, and Latin-1 (STRING) as UTF-8; an
# owner that never answers leaves the paste empty after the 2 s bound,
# keeps the selection, and a key pressed meanwhile is handled after the
# paste, not inside it; and a copy outlives the program in a clipboard
# manager (the probe's, which follows the SAVE_TARGETS handshake). A copy
# is taken with the server time of the key that made it.
#
# The window (tests/e2e/ClipProgram.cpp) copies FOLDER/in on C and P and
# pastes into FOLDER/out on V and M, logging each key in FOLDER/log.
#
# Usage: clipboard.sh CLIPPROGRAM X11PROBE OUTDIR
set -euo pipefail
PROGRAM=$1 PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"
trap 'echo "line $LINENO failed" >&2' ERR
command -v xclip >/dev/null || fail "xclip is missing (scripts/deps.sh test installs it)"

start_xvfb
DIR=$OUT/files
rm -rf "$DIR"
mkdir -p "$DIR"

start_program() {
  : >"$DIR/log"
  "$PROGRAM" "$DIR" >"$OUT/program.log" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  win=$(wait_window "$pid" '^Clip 0$')
  keys=0
}

# press KEY: types the key into the window, as the user would, and waits
# until the program has handled it; sets STATUS, BYTES, MS and NESTED from
# its line in the log.
press() {
  xdotool windowfocus --sync "$win"
  xdotool key "$1"
  keys=$((keys + 1))
  wait_until 20 title_is "$win" "Clip $keys" || fail "the program did not handle key $keys ($1)"
  read_line "$keys"
}
read_line() {
  local n key
  read -r n key STATUS BYTES MS NESTED < <(sed -n "$1p" "$DIR/log")
  [ "$n" = "$1" ] || fail "line $1 of the log is '$(sed -n "$1p" "$DIR/log")'"
}
expect_status() {
  [ "$STATUS" = "$1" ] || fail "$2: the status is $STATUS, not $1"
}
owner() {
  "$PROBE" selowner "$1"
}
# hold SELECTION FILE [XCLIP OPTIONS]: xclip offers the file's bytes on the
# selection, until another program takes it.
hold() {
  local selection=$1 file=$2 before
  shift 2
  before=$(owner "$selection")
  xclip -i -selection "${selection,,}" -quiet "$@" <"$file" >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
  wait_until 10 eval '[ "$(owner "$selection")" != "$before" ]' || fail "xclip did not take $selection"
}

start_program

# UTF-8 through the CLIPBOARD, read back exactly; STRING is refused for a
# text Latin-1 cannot hold, and TARGETS does not offer it.
text='Grüße, 世界 👍🏽'
printf '%s' "$text" >"$DIR/in"
press c
expect_status ok "the copy"
xclip -o -selection clipboard >"$OUT/got"
cmp -s "$DIR/in" "$OUT/got" || fail "xclip read '$(cat "$OUT/got")' from the CLIPBOARD, not '$text'"
targets=$(xclip -o -selection clipboard -t TARGETS | sort | tr '\n' ' ')
[ "$targets" = "MULTIPLE TARGETS TEXT TIMESTAMP UTF8_STRING text/plain;charset=utf-8 " ] ||
  fail "the CLIPBOARD offers: $targets"
xclip -o -selection clipboard -t STRING >"$OUT/got" 2>/dev/null || true
[ ! -s "$OUT/got" ] || fail "STRING gave '$(cat "$OUT/got")' for text outside Latin-1"

# The copy was taken with the server time of the key that made it (its
# press, or its release when the program read both before it copied): the
# time the owner answers for TIMESTAMP is one of the key's own times, as a
# client that listens to the window's keys too sees them, not the server's
# time at the copy or an older key's.
"$PROBE" keytimes "$win" >"$OUT/keytimes" &
keytimes=$!
E2E_PIDS+=("$keytimes")
wait_until 10 grep -q ready "$OUT/keytimes" || fail "the probe does not listen to the window's keys"
# The program is stopped while the key comes, so that the server's time
# at the copy is well past the key's.
xdotool windowfocus --sync "$win"
kill -STOP "$pid"
xdotool key c
sleep 0.2
kill -CONT "$pid"
keys=$((keys + 1))
wait_until 20 title_is "$win" "Clip $keys" || fail "the program did not handle key $keys (c)"
read_line "$keys"
expect_status ok "the copy to be stamped"
wait_until 10 eval '[ "$(wc -l <"$OUT/keytimes")" -ge 3 ]' || fail "the probe saw no press and release of the key"
kill "$keytimes"
stamp=$("$PROBE" stamp CLIPBOARD)
sed 1d "$OUT/keytimes" | grep -qx "$stamp" ||
  fail "the CLIPBOARD was taken at $stamp, not at a time of the key ($(sed 1d "$OUT/keytimes" | tr '\n' ' '))"

# The PRIMARY selection is its own.
printf 'primary ✓' >"$DIR/in"
press p
expect_status ok "the copy to PRIMARY"
[ "$(xclip -o -selection primary)" = "primary ✓" ] || fail "xclip read '$(xclip -o -selection primary)' from PRIMARY"
[ "$(xclip -o -selection clipboard)" = "$text" ] || fail "a copy to PRIMARY changed the CLIPBOARD"

# Latin-1 text is offered as STRING too; MULTIPLE converts each target or
# refuses it alone.
printf 'Grüße\tok' >"$DIR/in"
press c
"$PROBE" multiple CLIPBOARD UTF8_STRING STRING TEXT TIMESTAMP image/png >"$OUT/multiple"
printf 'UTF8_STRING UTF8_STRING 10\nSTRING STRING 8\nTEXT STRING 8\nTIMESTAMP INTEGER 4\nimage/png refused\n' |
  cmp -s - "$OUT/multiple" || fail "MULTIPLE gave: $(cat "$OUT/multiple")"
xclip -o -selection clipboard -t STRING >"$OUT/got"
printf 'Gr\xfc\xdfe\tok' | cmp -s - "$OUT/got" || fail "STRING is not the Latin-1 text: $(od -c "$OUT/got")"

# 8 MiB from xclip, which sends it in parts: exactly those bytes arrive.
# (Lines of 64 bytes, ASCII with some UTF-8 in them.)
line='Grüße, 世界 👍🏽 — the quick brown fox jumps over the'
[ "$(printf '%s\n' "$line" | wc -c)" = 64 ] || fail "the test line is not 64 bytes"
{ yes "$line" || true; } | head -n $(((8 << 20) / 64)) >"$OUT/big8"
hold CLIPBOARD "$OUT/big8"
press v
expect_status ok "the paste of 8 MiB"
cmp -s "$OUT/big8" "$DIR/out" || fail "the paste of 8 MiB is $BYTES bytes, not the text xclip held"
paste_ms=$MS

# 32 MiB copied by the program, read whole by xclip.
for i in 1 2 3 4; do cat "$OUT/big8"; done >"$DIR/in"
press c
expect_status ok "the copy of 32 MiB"
start=$(now_ms)
xclip -o -selection clipboard >"$OUT/got"
copy_ms=$(($(now_ms) - start))
cmp -s "$DIR/in" "$OUT/got" || fail "xclip read $(stat -c %s "$OUT/got") bytes of the 32 MiB copy"
note "paste of 8 MiB: $paste_ms ms; copy of 32 MiB read by xclip: $copy_ms ms (set: $MS ms)"

# Over the limit, both ways: a copy leaves the clipboard as it was, and a
# paste delivers nothing while its owner keeps the selection.
head -c $(((64 << 20) + 1)) /dev/zero | tr '\0' x >"$OUT/huge"
cp "$OUT/huge" "$DIR/in"
press c
expect_status too-large "a copy of 64 MiB and a byte"
for i in 1 2 3 4; do cat "$OUT/big8"; done | cmp -s - <(xclip -o -selection clipboard) ||
  fail "a refused copy changed the clipboard"
hold CLIPBOARD "$OUT/huge"
holder=$(owner CLIPBOARD)
printf 'stale' >"$DIR/out"
press v
expect_status too-large "a paste of 64 MiB and a byte"
[ ! -s "$DIR/out" ] || fail "a refused paste delivered $(stat -c %s "$DIR/out") bytes"
[ "$(owner CLIPBOARD)" = "$holder" ] || fail "a refused paste took the CLIPBOARD from its owner"

# Bytes that are not UTF-8 arrive with U+FFFD for each bad part; STRING
# (Latin-1) from an owner that offers only that arrives as UTF-8.
printf 'ab\xff\xc3(' >"$OUT/bad"
hold CLIPBOARD "$OUT/bad"
press v
printf 'ab\xef\xbf\xbd\xef\xbf\xbd(' | cmp -s - "$DIR/out" || fail "the bad bytes arrived as $(od -c "$DIR/out")"
printf 'Gr\xfc\xdfe' >"$OUT/latin1"
hold PRIMARY "$OUT/latin1" -t STRING
press m
[ "$(cat "$DIR/out")" = "Grüße" ] || fail "Latin-1 from PRIMARY arrived as $(od -c "$DIR/out")"

# An owner that never answers: the paste ends empty after the bound, the
# owner keeps the selection, and a key typed meanwhile waits its turn.
"$PROBE" silentowner CLIPBOARD >"$OUT/silent" 2>&1 &
E2E_PIDS+=("$!")
wait_until 10 test -s "$OUT/silent" || fail "the silent owner did not start"
silent=$(cat "$OUT/silent")
[ "$(owner CLIPBOARD)" = "$silent" ] || fail "the silent owner does not own the CLIPBOARD"
printf 'stale' >"$DIR/out"
xdotool windowfocus --sync "$win"
xdotool key v
sleep 0.3
xdotool key n
keys=$((keys + 2))
wait_until 20 title_is "$win" "Clip $keys" || fail "the program did not handle the paste and the key after it"
read_line $((keys - 1))
expect_status timed-out "a paste from an owner that never answers"
((MS >= 2000 && MS < 3500)) || fail "the paste from the silent owner ended after $MS ms"
[ ! -s "$DIR/out" ] || fail "the timed-out paste delivered '$(cat "$DIR/out")'"
[ "$NESTED" = 0 ] || fail "$NESTED keys were handled inside the paste"
silent_ms=$MS
read_line "$keys"
[ "$STATUS $NESTED" = "ok 0" ] || fail "the key typed during the paste: $STATUS $NESTED"
[ "$(owner CLIPBOARD)" = "$silent" ] || fail "the paste took the CLIPBOARD from the owner that did not answer"

# A clipboard manager keeps the copy once the program has ended.
"$PROBE" manager >"$OUT/manager" 2>&1 &
E2E_PIDS+=("$!")
wait_until 10 grep -q ready "$OUT/manager" || fail "the clipboard manager did not start"
printf '%s' "$text" >"$DIR/in"
press c
"$PROBE" close "$win"
wait_exit "$pid" 15
[ "$EXIT_CODE" = 0 ] || fail "closing ended the program with $EXIT_CODE"
grep -q "^saved $(printf '%s' "$text" | wc -c)\$" "$OUT/manager" || fail "the manager saved: $(cat "$OUT/manager")"
[ "$(xclip -o -selection clipboard)" = "$text" ] || fail "after the program ended the CLIPBOARD holds '$(xclip -o -selection clipboard)'"
[ ! -s "$OUT/program.log" ] || fail "the program wrote: $(head -5 "$OUT/program.log")"
note "silent owner given up after $silent_ms ms"
echo "PASS: the clipboard on a real display, against xclip and a clipboard manager"
