#!/usr/bin/env bash
# Text input on a real window: off while a button has the focus, so that a
# dead key and the letter after it make no text; on while a control that
# takes text has it, where a dead key composes with the next letter and a
# compose sequence gives its character through the X input method; off
# again when the focus goes back to the button. Then an input method, IBus,
# on a session bus of the run's own: on the button it keeps no key; in the
# control its compositions reach the control (caret in bytes) and its
# commit comes as text; the focus leaving mid-composition ends it.
#
# The window (tests/e2e/TextInputProgram.cpp) writes each SetTextInput,
# each Text event, each key and each composition the control is handed on
# standard output. Every check waits for a line that comes after the keys
# it is about, so the keys typed before it have all been taken by then.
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

# An input method: IBus on a session bus of this run's own, with m17n's
# Latin postfix engine, where a letter waits as a composition for an
# accent that may follow (a, then ' makes á) and the next letter commits
# it. Its daemon and its settings live in a home of the run's own.
export HOME=$OUT/home
mkdir -p "$HOME"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$OUT/bus.address" 4>"$OUT/bus.pid"
E2E_PIDS+=("$(cat "$OUT/bus.pid")")
export DBUS_SESSION_BUS_ADDRESS=$(cat "$OUT/bus.address")
ibus-daemon --panel=disable --config=disable >"$OUT/ibus.log" 2>&1 &
E2E_PIDS+=("$!")
# Setting the engine says it failed even when it did not; what the daemon
# names afterwards tells.
engine_is_latn_post() {
  ibus engine m17n:t:latn-post || true
  [ "$(ibus engine)" = m17n:t:latn-post ]
}
wait_until 10 engine_is_latn_post || fail "IBus did not take the m17n:t:latn-post engine (see $OUT/ibus.log)"
note "IBus with m17n:t:latn-post on a bus of this run's own"

LC_ALL=C.UTF-8 "$PROGRAM" >"$OUT/ime.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^TextInput$')
xdotool windowfocus --sync "$win"
ime_has() {
  grep -qxF -- "$1" "$OUT/ime.log"
}

# On the button the input method keeps no key: the letter comes as a key
# (A is 65) and composes nothing.
xdotool key a
wait_until 5 ime_has "keydown 65" || fail "the input method kept a key meant for the button: $(cat "$OUT/ime.log")"
xdotool key Tab
wait_until 5 ime_has "textinput on 14 52 1 16" || fail "Tab did not turn text input on"
! grep -q '^composition ' "$OUT/ime.log" || fail "a composition reached the control before it had the focus"

# In the control: a composition at its caret, in bytes (á is two), then
# the commit, which ends it.
xdotool key a
wait_until 5 ime_has "composition a 1 0" || fail "no composition of a: $(cat "$OUT/ime.log")"
xdotool key apostrophe
wait_until 5 ime_has "composition á 2 0" || fail "no composition of á: $(cat "$OUT/ime.log")"
xdotool key e
wait_until 5 ime_has "text á" || fail "á was not committed: $(cat "$OUT/ime.log")"
wait_until 5 ime_has "composition e 1 0" || fail "no composition of e: $(cat "$OUT/ime.log")"
note "IBus: compositions a, á (in bytes) and the commit of á"

# The focus leaves mid-composition: the control hears the end, text input
# goes off, and the keys are the button's again, composing nothing. (IBus
# commits the composition it is told to drop, and that text comes after
# text input went off, from the bus: "text e".)
mark=$(wc -l <"$OUT/ime.log")
xdotool key shift+Tab
wait_until 5 ime_has "textinput off" || fail "Shift+Tab did not turn text input off"
wait_until 5 ime_has "composition  0 0" || fail "the control did not hear its composition end"
xdotool key b
wait_until 5 ime_has "keydown 66" || fail "the input method kept B after text input went off"
since=$(tail -n +"$((mark + 1))" "$OUT/ime.log")
! grep -Eq '^(text b|composition [^ ]+ [0-9]+ [0-9]+)$' <<<"$since" ||
  fail "B made text or a composition on the button: $since"
note "IBus: the focus leaving ends the composition; the button gets its keys"

kill "$pid"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "SIGTERM ended the program with $EXIT_CODE"
echo "PASS: text input only for the control that takes text, dead keys, compose sequences and an input method's compositions"
