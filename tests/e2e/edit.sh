#!/usr/bin/env bash
# The edit control on a real X display, with real clients: text typed by
# xdotool (letters that need a remapped key, CJK and an emoji with its skin
# tone) arrives exactly; Ctrl+A Ctrl+C gives it to xclip; a selection made
# in the edit (Ctrl+A, a drag) is what xclip reads from PRIMARY, and a
# middle click in the other edit pastes PRIMARY, held by xclip or by the
# program itself, at the click; 8 MiB that xclip holds on the CLIPBOARD
# arrives whole with Ctrl+V; an owner that never answers leaves the paste
# empty within the 2 s bound and keeps the selection; and 32 MiB of the
# edit's text copied with Ctrl+C is read whole by xclip.
#
# The window (tests/e2e/EditProgram.cpp) has two edits, 400x24 at 10,10 and
# at 10,60; on F2 it writes their texts to FOLDER/edit1 and FOLDER/edit2,
# on F3 sets the first one's text to FOLDER/in.
#
# Usage: edit.sh EDITPROGRAM X11PROBE OUTDIR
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

LC_ALL=C.UTF-8 "$PROGRAM" "$DIR" >"$OUT/program.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Edit 0$')
dumps=0

# keys KEY...: sends the keys to the window, in order.
keys() {
  xdotool windowfocus --sync "$win"
  xdotool key --delay 30 "$@"
}
# dump [SECONDS]: F2, and waits until the program has written both texts
# (it takes the keys in order, so every key before it has been handled);
# sets CHANGE_MS from its line in the log.
dump() {
  keys F2
  dumps=$((dumps + 1))
  wait_until "${1:-20}" title_is "$win" "Edit $dumps" || fail "the program did not handle F2 number $dumps"
  local n
  read -r n CHANGE_MS < <(sed -n "${dumps}p" "$DIR/log")
  [ "$n" = "$dumps" ] || fail "line $dumps of the log is '$(sed -n "${dumps}p" "$DIR/log")'"
}
# text_is N FILE WHAT: edit N's text is the bytes of FILE.
text_is() {
  cmp -s "$2" "$DIR/edit$1" || fail "$3: edit $1 holds $(stat -c %s "$DIR/edit$1") bytes '$(head -c 80 "$DIR/edit$1")', not '$(head -c 80 "$2")'"
}
owner() {
  "$PROBE" selowner "$1"
}
# hold SELECTION FILE: xclip offers the file's bytes on the selection.
hold() {
  local selection=$1 file=$2 before
  before=$(owner "$selection")
  xclip -i -selection "${selection,,}" -quiet <"$file" >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
  wait_until 10 eval '[ "$(owner "$selection")" != "$before" ]' || fail "xclip did not take $selection"
}
# click BUTTON X Y: a click at the window's point.
click() {
  xdotool mousemove --window "$win" "$2" "$3" click "$1"
}

# Typed by xdotool, which gives each character without a key of its own a
# spare keycode for a moment: the edit takes text input from SDL then.
text='Grüße, 世界 👍🏽'
printf '%s' "$text" >"$OUT/typed"
xdotool windowfocus --sync "$win"
xdotool type --delay 40 "$text"
dump
text_is 1 "$OUT/typed" "xdotool type"
note "typed by xdotool: '$(cat "$DIR/edit1")'"

# Ctrl+A selects it, which offers it as PRIMARY too; Ctrl+C copies it.
keys ctrl+a ctrl+c
dump
xclip -o -selection clipboard >"$OUT/got" || true
cmp -s "$OUT/typed" "$OUT/got" || fail "xclip read '$(cat "$OUT/got")' from the CLIPBOARD"
xclip -o -selection primary >"$OUT/got" || true
cmp -s "$OUT/typed" "$OUT/got" || fail "after Ctrl+A xclip read '$(cat "$OUT/got")' from PRIMARY"

# A middle click in the second edit pastes PRIMARY held by xclip, where
# it clicks: at the start of the text already there.
keys Tab
printf 'from xclip ✓' >"$OUT/held"
hold PRIMARY "$OUT/held"
click 2 13 72
dump
text_is 2 "$OUT/held" "a middle click with PRIMARY held by xclip"
xdotool type '|'
click 2 13 72
dump
{ cat "$OUT/held" "$OUT/held"; printf '|'; } >"$OUT/want"
text_is 2 "$OUT/want" "a middle click at the start of the text"

# A drag over the first edit's whole text (past its end) selects it; the
# program takes PRIMARY back, and a middle click in the second edit
# pastes it at the click, the end of the text there.
xdotool mousemove --window "$win" 13 22 mousedown 1 mousemove --window "$win" 200 22 mouseup 1
primary_is() {
  xclip -o -selection primary | cmp -s - "$1"
}
wait_until 10 primary_is "$OUT/typed" ||
  fail "after a drag over the text xclip reads '$(xclip -o -selection primary)' from PRIMARY"
click 2 400 72
dump
{ cat "$OUT/held" "$OUT/held"; printf '|'; cat "$OUT/typed"; } >"$OUT/want"
text_is 2 "$OUT/want" "a middle click with the program's own PRIMARY"
text_is 1 "$OUT/typed" "the drag"
note "PRIMARY: Ctrl+A and a drag offer the selection; middle clicks paste xclip's and the program's own"

# 8 MiB on one line from xclip (in parts, INCR): exactly those bytes
# arrive with Ctrl+V, over the selected text.
line='Grüße, 世界 👍🏽 — the quick brown fox jumps over the.'
[ "$(printf '%s' "$line" | wc -c)" = 64 ] || fail "the test line is not 64 bytes"
{ yes "$line" || true; } | head -n $(((8 << 20) / 64)) | tr -d '\n' >"$OUT/big8"
[ "$(stat -c %s "$OUT/big8")" = $((8 << 20)) ] || fail "the 8 MiB text is $(stat -c %s "$OUT/big8") bytes"
hold CLIPBOARD "$OUT/big8"
click 1 100 22
keys ctrl+a ctrl+v
dump 60
[ "$(stat -c %s "$DIR/edit1")" = $((8 << 20)) ] || fail "the paste of 8 MiB gave $(stat -c %s "$DIR/edit1") bytes"
[ "$(sha256sum <"$DIR/edit1")" = "$(sha256sum <"$OUT/big8")" ] || fail "the paste of 8 MiB is not the text xclip held"
paste_ms=$CHANGE_MS
note "8 MiB pasted from xclip in $paste_ms ms"

# An owner that never answers: the paste brings nothing within the bound,
# the text stays, and the owner keeps the CLIPBOARD.
"$PROBE" silentowner CLIPBOARD >"$OUT/silent" 2>&1 &
E2E_PIDS+=("$!")
wait_until 10 test -s "$OUT/silent" || fail "the silent owner did not start"
silent=$(cat "$OUT/silent")
[ "$(owner CLIPBOARD)" = "$silent" ] || fail "the silent owner does not own the CLIPBOARD"
keys End
start=$(now_ms)
keys ctrl+v
dump 20
silent_ms=$(($(now_ms) - start))
((silent_ms >= 2000 && silent_ms < 4000)) || fail "the paste from the silent owner ended after $silent_ms ms"
[ "$CHANGE_MS" = -1 ] || fail "the paste from the silent owner changed the text"
[ "$(sha256sum <"$DIR/edit1")" = "$(sha256sum <"$OUT/big8")" ] || fail "the paste from the silent owner changed the text"
[ "$(owner CLIPBOARD)" = "$silent" ] || fail "the paste took the CLIPBOARD from the owner that did not answer"
note "a silent owner's paste given up after $silent_ms ms"

# 32 MiB in the first edit, selected and copied: xclip reads it whole.
for i in 1 2 3 4; do cat "$OUT/big8"; done >"$DIR/in"
keys F3 ctrl+a ctrl+c
dump 60
cmp -s "$DIR/in" "$DIR/edit1" || fail "F3 did not set the 32 MiB text"
start=$(now_ms)
xclip -o -selection clipboard >"$OUT/got" || true
copy_ms=$(($(now_ms) - start))
cmp -s "$DIR/in" "$OUT/got" || fail "xclip read $(stat -c %s "$OUT/got") bytes of the 32 MiB copy"
note "32 MiB copied from the edit, read by xclip in $copy_ms ms"

"$PROBE" close "$win"
wait_exit "$pid" 15
[ "$EXIT_CODE" = 0 ] || fail "closing ended the program with $EXIT_CODE"
# Beyond the line naming the font file it draws with, nothing.
! grep -v '^e2e_editwin: font "' "$OUT/program.log" >"$OUT/unexpected" ||
  fail "the program wrote: $(head -5 "$OUT/unexpected")"
echo "PASS: the edit with xdotool, xclip and a silent owner: typed text, CLIPBOARD, PRIMARY, 8 MiB in, 32 MiB out"
