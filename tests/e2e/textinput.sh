#!/usr/bin/env bash
# Text input on a real window: off while a button has the focus, so that a
# dead key and the letter after it make no text; on while a control that
# takes text has it, where a dead key composes with the next letter and a
# compose sequence gives its character through the X input method; off
# again when the focus goes back to the button.
#
# The window (tests/e2e/TextInputProgram.cpp) writes each SetTextInput and
# each Text event on standard output. Every check waits for a line that
# comes after the keys it is about, so the keys typed before it have all
# been taken by then.
#
# Usage: textinput.sh TEXTINPUTPROGRAM OUTDIR
set -euo pipefail
PROGRAM=$1 OUT=$2
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

start_xvfb

# The locale's Compose table is what makes dead keys compose; C.UTF-8 names
# the same table as en_US.UTF-8 does.
LC_ALL=C.UTF-8 "$PROGRAM" >"$OUT/textinput.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^TextInput$')
xdotool windowfocus --sync "$win"

log_has() {
  grep -qxF -- "$1" "$OUT/textinput.log"
}
count_lines() {
  wc -l <"$OUT/textinput.log"
}

# The button has the focus: a dead key with a letter, and a letter alone,
# make no text. Tab then brings the focus to the control that takes text,
# and text input goes on with its caret, in window coordinates.
xdotool key dead_acute e a
xdotool key Tab
wait_until 5 log_has "textinput on 14 52 1 16" ||
  fail "Tab to the control that takes text did not turn text input on: $(cat "$OUT/textinput.log")"
! grep -q '^text ' "$OUT/textinput.log" || fail "keys on the button made text: $(grep '^text ' "$OUT/textinput.log")"
note "text input off on the button: no text from the keys"

# A dead key with a letter, and a compose sequence.
xdotool key dead_acute e Multi_key apostrophe o
wait_until 5 log_has "text ó" || fail "no composed text: $(cat "$OUT/textinput.log")"
log_has "text é" || fail "the dead key did not compose: $(cat "$OUT/textinput.log")"
note "text input on: dead_acute e gives é, Multi_key ' o gives ó"

# Back to the button: off, and a letter makes no text.
xdotool key shift+Tab
wait_until 5 log_has "textinput off" || fail "Shift+Tab to the button did not turn text input off"
mark=$(count_lines)
xdotool key x
xdotool key Tab
wait_until 5 test "$(grep -c '^textinput on ' "$OUT/textinput.log")" = 2 ||
  fail "Tab did not turn text input on again: $(cat "$OUT/textinput.log")"
! tail -n +"$((mark + 1))" "$OUT/textinput.log" | grep -q '^text ' ||
  fail "a key on the button made text after text input went off"
note "text input off again on the button"

kill "$pid"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "SIGTERM ended the program with $EXIT_CODE"
echo "PASS: text input only for the control that takes text, with dead keys and compose sequences"
