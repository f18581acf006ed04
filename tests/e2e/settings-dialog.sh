#!/usr/bin/env bash
# The settings dialog (examples/forms/settings-dialog.dfm: group boxes, a
# radio group, radio buttons, check boxes and edits on an aligning panel)
# shown modally by examples/modal-dialog under openbox, driven by xdotool
# from the keyboard alone, and checked by what the program prints:
#  - typing into the edits, an accelerator of a label focusing its edit
#    (in a group box and on the panel), Tab through the groups, the arrows
#    within the radio group and within the startup radio buttons, Space on
#    the check boxes (a grayed one too), then Enter: every value and mrOk;
#  - changes, then Escape: the changed values and mrCancel;
#  - changes (accelerators of a radio button and a check box among them),
#    then the window manager's close (Alt+F4): mrCancel;
#  - nine Tabs go through every stop to Cancel, which Enter then clicks.
#
# Usage: settings-dialog.sh PROGRAM X11PROBE SETTINGS.dfm OUTDIR
set -euo pipefail
PROGRAM=$1 PROBE=$2 FORM=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"
trap 'echo "line $LINENO failed" >&2' ERR

start_xvfb
start_openbox
run=0

# start: runs the program on the form and waits for the dialog to have the
# focus; sets pid and dlg.
start() {
  run=$((run + 1))
  "$PROGRAM" "$FORM" >"$OUT/out-$run" 2>"$OUT/err-$run" &
  pid=$!
  E2E_PIDS+=("$pid")
  dlg=$(wait_window "$pid" '^Settings$')
  wait_until 5 focused "$dlg" || fail "the settings dialog does not have the focus"
}
focused() {
  [ "$(xdotool getwindowfocus)" = "$1" ]
}
# finish WHAT EXPECTED: the program ends with exit code 0 and printed
# EXPECTED, and told nothing on standard error (the form names no handler).
finish() {
  wait_exit "$pid" 10
  [ "$EXIT_CODE" = 0 ] || fail "$1: exit code $EXIT_CODE ($(cat "$OUT/err-$run"))"
  [ "$(cat "$OUT/out-$run")" = "$2" ] ||
    fail "$1: printed
$(cat "$OUT/out-$run")
not
$2"
  ! grep -q 'no handler' "$OUT/err-$run" || fail "$1: told '$(cat "$OUT/err-$run")'"
  note "$1: $(tr '\n' ' ' <"$OUT/out-$run")"
}
# values NAME=VALUE...: the report of the dialog's controls, in the form's
# order, with the stored values except those given.
values() {
  local line name change
  for line in UserNameEdit= EmailEdit= Theme=2 LastProject=True NewProject=False \
    WelcomePage=False CheckUpdates=cbChecked ShowTips=cbUnchecked SendReports=cbGrayed \
    FolderEdit=; do
    name=${line%%=*}
    for change in "$@"; do
      [ "${change%%=*}" = "$name" ] && line=$change
    done
    echo "$line"
  done
}

# Everything from the keyboard. The dialog starts in the user name edit;
# Alt+E is the e-mail label's accelerator (in the Profile group box), Tab
# enters the Theme group at its checked item, where Left checks the one
# before; Tab enters Startup at its checked button and Down twice checks
# the third; Tab and Space go through the check boxes (the grayed one
# steps round to unchecked); Alt+D is the folder label's (on the panel).
start
xdotool type --delay 30 'Ada Lovelace'
xdotool key alt+e
xdotool type --delay 30 'ada@example.org'
xdotool key --delay 30 Tab Left Tab Down Down Tab space Tab space Tab space alt+d
xdotool type --delay 30 '~/Downloads'
xdotool key Return
finish "keyboard, then Enter" "$(values 'UserNameEdit=Ada Lovelace' EmailEdit=ada@example.org \
  Theme=1 LastProject=False WelcomePage=True CheckUpdates=cbUnchecked ShowTips=cbChecked \
  SendReports=cbUnchecked 'FolderEdit=~/Downloads')
ModalResult=mrOk"

# Changes, then Escape: the dialog ends with mrCancel; what the controls
# hold when it ends is printed all the same. Right from the last item of
# the Theme group goes round to the first; Up from the first startup
# button goes round to the last; Tab goes from the last check box to the
# folder edit; Shift+Tab from the user name edit goes back to the Cancel
# button, the last in the tab order, which does not take Escape for
# itself.
start
xdotool type --delay 30 'Grace'
xdotool key --delay 30 Tab Tab Right Tab Up Tab space Tab Tab Tab
xdotool type --delay 30 'tmp'
xdotool key --delay 30 alt+n shift+Tab
xdotool key Escape
finish "changes, then Escape" "$(values UserNameEdit=Grace Theme=0 LastProject=False \
  WelcomePage=True CheckUpdates=cbUnchecked FolderEdit=tmp)
ModalResult=mrCancel"

# Changes, then openbox's close (Alt+F4, WM_DELETE_WINDOW): mrCancel. A
# radio button's accelerator (Alt+J) checks it, a check box's (Alt+I)
# steps it.
start
xdotool type --delay 30 'Hopper'
xdotool key --delay 30 Tab Tab Left alt+j alt+i
xdotool key alt+F4
finish "changes, then Alt+F4" "$(values UserNameEdit=Hopper Theme=1 LastProject=False \
  NewProject=True ShowTips=cbChecked)
ModalResult=mrCancel"

# The whole tab order: nine Tabs from the user name edit (the e-mail edit,
# the Theme group, the Startup group, the three check boxes, the folder
# edit, OK) reach Cancel, and Enter clicks the focused button, not the
# default one.
start
xdotool key --delay 30 Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
finish "nine Tabs, then Enter" "$(values)
ModalResult=mrCancel"
