#!/usr/bin/env bash
# What accessibility costs, on a virtual X server and a session bus of its
# own (the script runs itself under dbus-run-session):
#   - start-up to the first frame of aligndemo with NO_AT_BRIDGE=1, with the
#     bridge and the desktop's accessibility bus, and with an accessibility
#     bus whose owner never answers (medians of RUNS, interleaved);
#   - pyatspi walking the whole tree of the test program with N buttons
#     more (role, name, states and extents of every node), in turn with a
#     GTK 3 window of N buttons walked the same way (medians of 5 each),
#     and how many resizes the window showed in its title while a walk ran.
#
# Usage: bench/a11y.sh [BUILD_DIR] [RUNS] [N]   (default: build, 7, 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-7}
N=${3:-1000}
DEMO=$BUILD/src/demo/aligndemo
PROBE=$BUILD/tests/e2e/x11probe
PROGRAM=$BUILD/tests/e2e/e2e_accessiblewin
for f in "$DEMO" "$PROBE" "$PROGRAM"; do
  [ -x "$f" ] || { echo "a11y.sh: $f is missing; build it first" >&2; exit 1; }
done
if [ -z "${A11Y_OWN_SESSION:-}" ]; then
  OUT=$(mktemp -d)
  chmod 700 "$OUT"
  status=0
  A11Y_OWN_SESSION=1 XDG_RUNTIME_DIR="$OUT" A11Y_OUT="$OUT" \
    dbus-run-session -- bash "$0" "$@" || status=$?
  rm -rf "$OUT"
  exit "$status"
fi
OUT=$A11Y_OUT
source tests/e2e/lib.sh
start_xvfb >/dev/null
PY=/usr/bin/python3

median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# first_frame [ENV...]: one start of the demo to its first frame, in ms.
first_frame() {
  env "$@" "$PROBE" firstframe C0C0C0 "$DEMO" 2>/dev/null | awk '/^first_frame_ms/ {print $2}'
}

# The accessibility bus up (the launcher and the registry started) before
# the runs, so that each run joins it as a program on a desktop would.
dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus \
  org.a11y.Bus.GetAddress >/dev/null
first_frame NO_AT_BRIDGE=1 >/dev/null # warm the file cache
off=() on=()
for ((i = 0; i < RUNS; i++)); do
  off+=("$(first_frame NO_AT_BRIDGE=1)")
  on+=("$(first_frame)")
done
printf 'first frame, NO_AT_BRIDGE=1:               %7.1f ms (all: %s)\n' \
  "$(printf '%s\n' "${off[@]}" | median)" "${off[*]}"
printf 'first frame, bridge and accessibility bus: %7.1f ms (all: %s)\n' \
  "$(printf '%s\n' "${on[@]}" | median)" "${on[*]}"

# The same against an accessibility bus whose owner never answers, in a
# session of its own so that the real one stays out of it.
mute_runs=$(
  dbus-run-session -- bash -c '
    '"$PY"' -c "
import dbus, time
bus = dbus.SessionBus()
bus.request_name(\"org.a11y.Bus\", dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
print(\"owned\", flush=True)
time.sleep(3600)
" >"'"$OUT"'/mute.log" 2>&1 &
    mute=$!
    for ((k = 0; k < 50; k++)); do grep -q owned "'"$OUT"'/mute.log" && break; sleep 0.1; done
    for ((i = 0; i < '"$RUNS"'; i++)); do
      NO_AT_BRIDGE=1 "'"$PROBE"'" firstframe C0C0C0 "'"$DEMO"'" 2>/dev/null | awk "/^first_frame_ms/ {printf \"off %s\\n\", \$2}"
      "'"$PROBE"'" firstframe C0C0C0 "'"$DEMO"'" 2>/dev/null | awk "/^first_frame_ms/ {printf \"mute %s\\n\", \$2}"
    done
    kill $mute' 2>/dev/null
)
mute_off=$(awk '$1 == "off" {print $2}' <<<"$mute_runs")
mute_on=$(awk '$1 == "mute" {print $2}' <<<"$mute_runs")
printf 'first frame, NO_AT_BRIDGE=1 (2nd session): %7.1f ms (all: %s)\n' \
  "$(median <<<"$mute_off")" "$(tr '\n' ' ' <<<"$mute_off")"
printf 'first frame, a bus that never answers:     %7.1f ms (all: %s)\n' \
  "$(median <<<"$mute_on")" "$(tr '\n' ' ' <<<"$mute_on")"

# The walk, beside GTK 3 walked the same way (a window of as many buttons
# in a grid, with its own accessibility bridge), the two in turn.
"$PROGRAM" "$N" >/dev/null 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(wait_window "$pid" '^Accessible')
$PY - "$N" >/dev/null 2>&1 <<'PYEOF' &
import sys, gi
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk
GLib.set_prgname("gtk-reference")
window = Gtk.Window(title="GTK reference")
grid = Gtk.Grid()
for i in range(int(sys.argv[1])):
    grid.attach(Gtk.Button(label="b%d" % i), i % 40, i // 40, 1, 1)
window.add(grid)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
PYEOF
gtk=$!
E2E_PIDS+=("$gtk")
wait_window "$gtk" '^GTK reference$' >/dev/null
$PY - "$N" <<'PYEOF'
import sys, time, pyatspi
n = int(sys.argv[1])

def find(name):
    end = time.monotonic() + 10
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == name:
                return a
        time.sleep(0.05)
    sys.exit("%s is not on the desktop" % name)

def walk(node):
    count = 1
    node.getRoleName(); node.name; node.getState()
    node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    for child in node:
        count += walk(child)
    return count

ours = find("accessible-test").getChildAtIndex(0)
theirs = find("gtk-reference").getChildAtIndex(0)
times = {"ours": [], "gtk": []}
counts = {}
for _ in range(5):
    for key, frame in (("ours", ours), ("gtk", theirs)):
        start = time.monotonic()
        counts[key] = walk(frame)
        times[key].append(time.monotonic() - start)
for key, label in (("ours", "the program"), ("gtk", "GTK 3")):
    t = sorted(times[key])
    print("walk of %s, %d nodes (%d buttons): %.0f ms median, %s ms all" %
          (label, counts[key], n, t[2] * 1000, " ".join("%.0f" % (x * 1000) for x in times[key])))
PYEOF
kill "$gtk"
wait "$gtk" 2>/dev/null || true
# A walk again while the window is resized every 50 ms: how many of the
# sizes the program had laid out and shown in its title 50 ms later.
$PY - "$N" >"$OUT/walk2.log" 2>&1 <<'PYEOF' &
import sys, time, pyatspi
desktop = pyatspi.Registry.getDesktop(0)
app = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)
       if desktop.getChildAtIndex(i).name == "accessible-test"][0]
def walk(node):
    node.getRoleName(); node.name; node.getState()
    node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    for child in node:
        walk(child)
start = time.monotonic()
walk(app.getChildAtIndex(0))
print("%.0f" % ((time.monotonic() - start) * 1000))
PYEOF
walker=$!
shown=0 asked=0
while running "$walker"; do
  w=$((400 + asked % 20))
  xdotool windowsize "$win" "$w" 200
  asked=$((asked + 1))
  sleep 0.05
  [ "$(xdotool getwindowname "$win")" = "Accessible ${w}x200" ] && shown=$((shown + 1))
done
wait "$walker" || true
echo "walk while resized every 50 ms: $(cat "$OUT/walk2.log") ms; the title showed $shown of $asked sizes 50 ms after each"
