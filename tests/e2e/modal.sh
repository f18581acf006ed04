#!/usr/bin/env bash
# Modal dialogs in the real window, under openbox: examples/modal-dialog
# shows a stored form modally over its owner window and prints the values
# of its controls and its modal result when it ends. Driven by xdotool:
#  - the dialog is transient for its owner and modal (WM_TRANSIENT_FOR,
#    _NET_WM_STATE_MODAL) and has the focus; a click on the owner leaves it
#    there, and the owner's close is refused while the dialog runs;
#  - text typed and Enter in the edit: the default OK button, mrOk;
#  - Tab twice to Cancel and Enter: the focused button over the default
#    one (and it wears the dark frame, the OK button not), mrCancel;
#  - Escape: mrCancel; Alt+F4 (openbox's close, WM_DELETE_WINDOW): mrCancel;
#    SIGTERM while the dialog runs: mrCancel and exit code 0;
#  - a dialog opened from the dialog (nested, transient for it) ends first
#    with its own result, and the error box shows on top of the dialog,
#    transient for it, and gives it back the input once answered;
#  - a richer form made for another program (the address dialog, on an
#    aligning panel, its handlers left empty): the values of its four edits.
#
# Usage: modal.sh PROGRAM X11PROBE DIALOG.dfm NESTED.dfm ADDRESS.dfm OUTDIR
set -euo pipefail
PROGRAM=$1 PROBE=$2 DIALOG=$3 NESTED=$4 ADDRESS=$5 OUT=$6
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"
trap 'echo "line $LINENO failed" >&2' ERR

start_xvfb
start_openbox
run=0

# start FORM TITLE: runs the program on FORM and waits for its dialog
# (TITLE) and its owner; sets pid, dlg and own.
start() {
  run=$((run + 1))
  "$PROGRAM" "$1" >"$OUT/out-$run" 2>"$OUT/err-$run" &
  pid=$!
  E2E_PIDS+=("$pid")
  dlg=$(wait_window "$pid" "$2")
  own=$(wait_window "$pid" '^modal-dialog owner$')
}
focused() {
  [ "$(xdotool getwindowfocus)" = "$1" ]
}
# transient_for WINDOW OWNER: the window is a modal dialog of OWNER.
transient_for() {
  local owner
  owner=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
  [ -n "$owner" ] && [ $((owner)) = "$2" ] || fail "window $1 is transient for '$owner', not $2"
  xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "window $1 is not modal"
}
# finish WHAT EXPECTED: the program ends with exit code 0 and printed EXPECTED.
finish() {
  wait_exit "$pid" 10
  [ "$EXIT_CODE" = 0 ] || fail "$1: exit code $EXIT_CODE ($(cat "$OUT/err-$run"))"
  [ "$(cat "$OUT/out-$run")" = "$2" ] || fail "$1: printed '$(cat "$OUT/out-$run")', not '$2'"
  note "$1: $(tr '\n' ' ' <"$OUT/out-$run")"
}

# Typing and Enter in the edit: the default button. The dialog has the
# focus from the start, and a click on its owner leaves it there; the
# owner's close is refused, and the dialog stays.
start "$DIALOG" '^Your name$'
transient_for "$dlg" "$own"
wait_until 5 focused "$dlg" || fail "the dialog does not have the focus"
xdotool mousemove --window "$own" 200 200 click 1
"$PROBE" close "$own"
sleep 0.3
wait_until 5 focused "$dlg" || fail "a click on the owner took the focus from the dialog"
running "$pid" || fail "the owner's close ended the program"
xdotool type --delay 30 'Ada Lovelace'
xdotool key Return
finish "typed, then Enter" $'NameEdit=Ada Lovelace\nModalResult=mrOk'

# Tab to the Cancel button: Enter clicks it, not the default one, and the
# dark frame moved to it from the OK button (at 144,80 and 228,80).
start "$DIALOG" '^Your name$'
wait_until 5 focused "$dlg" || fail "the dialog does not have the focus"
xdotool type --delay 30 'Grace'
# frames OK CANCEL: the colours of the two buttons' outer top-left pixels.
frames() {
  [ "$("$PROBE" pixels "$dlg" 144 80 228 80 | tr '\n' ' ')" = "$1 $2 " ]
}
wait_until 5 frames 000000 FFFFFF || fail "with the edit focused the OK button is not the one framed"
xdotool key --delay 30 Tab Tab
wait_until 5 frames FFFFFF 000000 || fail "with Cancel focused it is not the one framed"
xdotool key Return
finish "Tab, Tab, Enter" $'NameEdit=Grace\nModalResult=mrCancel'

start "$DIALOG" '^Your name$'
wait_until 5 focused "$dlg" || fail "the dialog does not have the focus"
xdotool type --delay 30 'x'
xdotool key Escape
finish "Escape" $'NameEdit=x\nModalResult=mrCancel'

# The window manager's close: openbox's Alt+F4 sends WM_DELETE_WINDOW.
start "$DIALOG" '^Your name$'
wait_until 5 focused "$dlg" || fail "the dialog does not have the focus"
xdotool key alt+F4
finish "Alt+F4" $'NameEdit=\nModalResult=mrCancel'

# The end of the program under the dialog.
start "$DIALOG" '^Your name$'
kill -TERM "$pid"
finish "SIGTERM" $'NameEdit=\nModalResult=mrCancel'

# A dialog from the dialog, and the error box over it.
start "$NESTED" '^Nested$'
wait_until 5 focused "$dlg" || fail "the dialog does not have the focus"
xdotool type --delay 30 'outer'
xdotool key alt+m
inner=$(wait_window "$pid" '^Nested \(nested\)$')
transient_for "$inner" "$dlg"
wait_until 5 focused "$inner" || fail "the nested dialog does not have the focus"
xdotool type --delay 30 'inner'
xdotool key Return
wait_until 5 focused "$dlg" || fail "the dialog did not get the focus back from the nested one"
xdotool key alt+f
box=$(wait_window "$pid" '^modal-dialog$')
transient_for "$box" "$dlg"
wait_until 5 focused "$box" || fail "the error box does not have the focus"
xdotool key Return
wait_until 5 focused "$dlg" || fail "the dialog did not get the focus back from the error box"
xdotool key Return
finish "nested, then the error box" \
  $'nested.NameEdit=inner\nnested.ModalResult=mrOk\nNameEdit=outer\nModalResult=mrOk'

start "$ADDRESS" '^Address$'
wait_until 5 focused "$dlg" || fail "the address dialog does not have the focus"
xdotool type --delay 30 'Ada'
xdotool key Tab
xdotool type --delay 30 'Street 1'
xdotool key alt+p
xdotool type --delay 30 'N1'
xdotool key Return
finish "the address dialog" \
  $'NameEdit=Ada\nStreetEdit=Street 1\nTownEdit=\nPostcodeEdit=N1\nModalResult=mrOk'
grep -q 'no handler FormCreate' "$OUT/err-$run" || fail "the empty handlers were not told"
