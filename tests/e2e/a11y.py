#!/usr/bin/python3
# The AT-SPI side of the accessibility test (a11y.sh): pyatspi reads and
# works the real program as a screen reader would, and checks what it
# finds. Each check that fails ends the run with "FAIL: ..." and exit code 1.
#
# Usage: a11y.py demo WINDOW ORIGIN_X ORIGIN_Y W0 H0
#        a11y.py program WINDOW LOG OTHER_WINDOW
#        a11y.py absent NAME SECONDS
#        a11y.py wayland LOG
# WINDOW is the X window id (for xdotool), ORIGIN_* its client area's
# top-left on the screen as xwininfo reports it, W0 H0 the demo's client
# size at its start, LOG the test program's standard output.
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def note(message):
    print("-- " + message)
    sys.stdout.flush()


def pump(seconds):
    """Lets pyatspi take in the events that came, for `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.005)


def pump_until(seconds, condition):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        if condition():
            return True
        time.sleep(0.002)
    return condition()


def find_app(name, seconds):
    """The application `name` on the desktop, waited for; and the time it took."""
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app, time.monotonic() - start
        time.sleep(0.02)
    fail("the desktop does not list %s within %d s" % (name, seconds))


def walk(node):
    yield node
    for child in node:
        yield from walk(child)


def extents(node, coords):
    e = node.queryComponent().getExtents(coords)
    return (e.x, e.y, e.width, e.height)


def by_name(app, role, name):
    for node in walk(app):
        if node.getRoleName() == role and node.name == name:
            return node
    fail("no %s named %r" % (role, name))


def check_table(app, expected):
    """Checks every node: role, name, interfaces, index in parent, parent."""
    rows = []
    for node in walk(app):
        parent = node.parent
        rows.append((node.getRoleName(), node.name, tuple(sorted(node.get_interfaces())),
                     node.getIndexInParent(),
                     (parent.getRoleName(), parent.name) if parent is not None else None))
    for row in rows:
        note("node %r" % (row,))
    if rows != expected:
        for got, want in zip(rows, expected):
            if got != want:
                fail("tree: %r where %r was expected" % (got, want))
        fail("tree: %d nodes where %d were expected" % (len(rows), len(expected)))


def focused_nodes(app):
    return [n for n in walk(app) if n.getState().contains(pyatspi.STATE_FOCUSED)]


def scaled(v, size, minimum, ref):
    """The demo's layout: a start value scaled by the effective size."""
    size = max(size, minimum)
    return (2 * v * size + ref) // (2 * ref)


def demo(window, origin_x, origin_y, w0, h0):
    app, took = find_app("aligndemo", 2)
    note("the desktop listed aligndemo after %.0f ms" % (took * 1000))
    frame = app.getChildAtIndex(0)
    title = subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                           text=True, check=True).stdout.rstrip("\n")
    A, C = "Accessible", "Component"
    check_table(app, [
        ("application", "aligndemo", ("Accessible",), -1, ("desktop frame", "main")),
        ("frame", title, (A, C), 0, ("application", "aligndemo")),
        ("panel", "", (A, C), 0, ("frame", title)),
        ("separator", "", (A, C), 0, ("panel", "")),
        ("label", "Label", (A, C), 1, ("panel", "")),
        ("push button", "left=100,top=50", ("Accessible", "Action", "Component"), 2,
         ("panel", "")),
        ("panel", "Label", (A, C), 3, ("panel", "")),
    ])
    toolkit = app.get_toolkit_name()
    if toolkit != "aligning":
        fail("the application's toolkit is %r" % toolkit)
    panel = frame.getChildAtIndex(0)
    bevel, label, button, inner = (panel.getChildAtIndex(i) for i in range(4))

    # States: the frame is active, the button has the focus, alone.
    if not frame.getState().contains(pyatspi.STATE_ACTIVE):
        fail("the frame is not active")
    for state in (pyatspi.STATE_ENABLED, pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SHOWING):
        if not button.getState().contains(state):
            fail("the button lacks %s" % state)
    if [n.name for n in focused_nodes(app)] != [button.name]:
        fail("focused nodes: %r" % [n.name for n in focused_nodes(app)])

    def expect_layout(w, h):
        want = {
            "aligning panel": (panel, (0, 0, w, h)),
            "bevel": (bevel, (scaled(10, w, 420, w0), scaled(10, h, 260, h0),
                              scaled(50, w, 420, w0), scaled(50, h, 260, h0))),
            "button": (button, (scaled(100, w, 420, w0), scaled(50, h, 260, h0), 100, 25)),
            "inner panel": (inner, (scaled(10, w, 420, w0), scaled(110, h, 260, h0),
                                    scaled(185, w, 420, w0), scaled(41, h, 260, h0))),
        }
        for what, (node, rect) in want.items():
            got = extents(node, pyatspi.WINDOW_COORDS)
            if got != rect:
                fail("%s at %dx%d: window extents %r, not %r" % (what, w, h, got, rect))
        # The label is glued to the inner panel: it keeps its offset.
        lx, ly, _, _ = extents(label, pyatspi.WINDOW_COORDS)
        px, py, _, _ = extents(inner, pyatspi.WINDOW_COORDS)
        if (px - lx, py - ly) != (0, 20):
            fail("the label is at %r from the inner panel, not (0, 20)" % ((px - lx, py - ly),))
        if extents(frame, pyatspi.WINDOW_COORDS) != (0, 0, w, h):
            fail("frame window extents %r" % (extents(frame, pyatspi.WINDOW_COORDS),))
        for node in walk(frame):
            sx, sy, sw, sh = extents(node, pyatspi.DESKTOP_COORDS)
            wx, wy, ww, wh = extents(node, pyatspi.WINDOW_COORDS)
            if (sx - wx, sy - wy, sw, sh) != (origin_x, origin_y, ww, wh):
                fail("%s: screen extents %r less window extents %r is not the origin %r" %
                     (node.getRoleName(), (sx, sy, sw, sh), (wx, wy, ww, wh),
                      (origin_x, origin_y)))

    expect_layout(w0, h0)
    note("extents at %dx%d are the layout's, on the screen at %d,%d" % (w0, h0, origin_x, origin_y))

    # Hit testing at the button's centre, in both coordinate systems.
    bx, by, bw, bh = extents(button, pyatspi.DESKTOP_COORDS)
    hit = frame.queryComponent().getAccessibleAtPoint(bx + bw // 2, by + bh // 2,
                                                      pyatspi.DESKTOP_COORDS)
    if hit is None or hit.name != button.name or hit.getRoleName() != "push button":
        fail("hit test at the button's centre found %r" % hit)
    wx, wy, _, _ = extents(button, pyatspi.WINDOW_COORDS)
    hit = frame.queryComponent().getAccessibleAtPoint(wx + 1, wy + 1, pyatspi.WINDOW_COORDS)
    if hit is None or hit.getRoleName() != "push button":
        fail("hit test at the button's corner found %r" % hit)
    note("hit testing finds the button")

    # A resize: afterwards every child's extents are its new bounds, and
    # each node that moved sent one bounds event.
    events = []
    names = []
    pyatspi.Registry.registerEventListener(lambda e: events.append(e), "object:bounds-changed")
    pyatspi.Registry.registerEventListener(
        lambda e: names.append((e.source.getRoleName(), e.any_data)),
        "object:property-change:accessible-name")
    pump(0.5)
    w1, h1 = 600, 400
    subprocess.run(["xdotool", "windowsize", window, str(w1), str(h1)], check=True)
    if not pump_until(5, lambda: extents(frame, pyatspi.WINDOW_COORDS) == (0, 0, w1, h1)):
        fail("the frame did not take %dx%d" % (w1, h1))
    pump(0.5)
    expect_layout(w1, h1)
    counts = {}
    for e in events:
        key = (e.source.getRoleName(), e.source.name, e.source.getIndexInParent())
        counts[key] = counts.get(key, 0) + 1
    note("bounds events: %r" % counts)
    moved = {("frame", frame.name, 0), ("panel", "", 0), ("separator", "", 0),
             ("label", "Label", 1), ("push button", button.name, 2), ("panel", "Label", 3)}
    if set(counts) != moved or any(n != 1 for n in counts.values()):
        fail("bounds events %r: one for each of %r was expected" % (counts, moved))
    for e in events:
        if (e.any_data.x, e.any_data.y, e.any_data.width, e.any_data.height) != \
                extents(e.source, pyatspi.WINDOW_COORDS):
            fail("a bounds event of %s carries %r" % (e.source.getRoleName(), e.any_data))
    note("after the resize to %dx%d every child's extents are its new bounds" % (w1, h1))
    # The caption shows the panel's size: the frame's name changed once.
    if names != [("frame", frame.name)] or "Width=%d" % w1 not in frame.name:
        fail("name events %r for the frame now named %r" % (names, frame.name))
    note("the frame's new name came as one event: %r" % frame.name)


def program(window, log, other):
    app, took = find_app("accessible-test", 2)
    note("the desktop listed the test program after %.0f ms" % (took * 1000))
    A, C, T = "Accessible", "Component", "Text"
    frame_parent = ("frame", "Accessible")
    # The list box's children are the rows that show, which the font decides.
    rows = by_name(app, "list", "").childCount
    if not 1 <= rows <= 3:
        fail("the list box shows %d items as children" % rows)
    check_table(app, [
        ("application", "accessible-test", ("Accessible",), -1,
         ("desktop frame", "main")),
        ("frame", "Accessible", (A, C), 0, ("application", "accessible-test")),
        ("label", "Name:", (A, C), 0, frame_parent),
        ("separator", "", (A, C), 1, frame_parent),
        ("panel", "", (A, C), 2, frame_parent),
        ("push button", "Press", ("Accessible", "Action", "Component"), 0, ("panel", "")),
        ("push button", "Other", ("Accessible", "Action", "Component"), 3, frame_parent),
        ("entry", "Name:", (A, C, "EditableText", T), 4, frame_parent),
        ("check box", "Remember", (A, "Action", C), 5, frame_parent),
        ("panel", "Travel", (A, C), 6, frame_parent),
        ("radio button", "Air", (A, "Action", C), 0, ("panel", "Travel")),
        ("radio button", "Sea", (A, "Action", C), 1, ("panel", "Travel")),
        ("scroll bar", "", (A, C, "Value"), 7, frame_parent),
        ("list", "", (A, C, "Selection"), 8, frame_parent),
    ] + [("list item", name, (A, C), i, ("list", ""))
         for i, name in enumerate(["Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"][:rows])])
    frame = app.getChildAtIndex(0)
    label = by_name(app, "label", "Name:")
    edit = by_name(app, "entry", "Name:")
    press = by_name(app, "push button", "Press")
    relations = [(r.getRelationType(), r.getTarget(0).getRoleName())
                 for r in label.getRelationSet()]
    if relations != [(pyatspi.RELATION_LABEL_FOR, "entry")]:
        fail("the label's relations: %r" % relations)
    relations = [(r.getRelationType(), r.getTarget(0).getRoleName())
                 for r in edit.getRelationSet()]
    if relations != [(pyatspi.RELATION_LABELLED_BY, "label")]:
        fail("the edit's relations: %r" % relations)
    states = edit.getState()
    for state in (pyatspi.STATE_EDITABLE, pyatspi.STATE_SINGLE_LINE, pyatspi.STATE_ENABLED,
                  pyatspi.STATE_FOCUSABLE):
        if not states.contains(state):
            fail("the edit lacks %s" % state)
    note("the label and the edit name each other")

    # The window's activation: another window takes the focus, and gives
    # it back.
    windows = []
    pyatspi.Registry.registerEventListener(
        lambda e: windows.append((e.type, e.source.name)), "window:activate", "window:deactivate")
    pump(0.5)
    subprocess.run(["xdotool", "windowfocus", "--sync", other], check=True)
    if not pump_until(2, lambda: ("window:deactivate", "Accessible") in windows):
        fail("no deactivate event when another window took the focus: %r" % windows)
    if frame.getState().contains(pyatspi.STATE_ACTIVE) or focused_nodes(app):
        fail("the inactive frame is active or has a focused node")
    # Raised as well: the other window may lie over it, where the clicks
    # below go.
    subprocess.run(["xdotool", "windowraise", window], check=True)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    if not pump_until(2, lambda: windows[-1:] == [("window:activate", "Accessible")]):
        fail("no activate event when the focus came back: %r" % windows)
    if not frame.getState().contains(pyatspi.STATE_ACTIVE):
        fail("the frame is not active again")
    note("window events: %r" % windows)

    def lines():
        with open(log) as f:
            return f.read().splitlines()

    # The button's action clicks it once.
    action = press.queryAction()
    if action.nActions != 1 or action.getName(0) != "click":
        fail("the button's actions: %d, %r" % (action.nActions, action.getName(0)))
    if not action.doAction(0):
        fail("the button refused its action")
    if not pump_until(2, lambda: "click 1" in lines()):
        fail("the action did not click the button")
    pump(0.5)
    if [l for l in lines() if l.startswith("click")] != ["click 1"]:
        fail("clicks after one action: %r" % lines())
    note("the button's action clicked it once")

    # The check box's action toggles it once, with one checked event; a
    # radio button's checks it and clears the other, each with its event.
    check = by_name(app, "check box", "Remember")
    air = by_name(app, "radio button", "Air")
    sea = by_name(app, "radio button", "Sea")
    checked = []
    pyatspi.Registry.registerEventListener(
        lambda e: checked.append((e.source.name, e.detail1)), "object:state-changed:checked")
    pump(0.5)
    states = check.getState()
    if not states.contains(pyatspi.STATE_CHECKABLE) or states.contains(pyatspi.STATE_CHECKED):
        fail("the check box's states before its action: %r" % states.getStates())
    action = check.queryAction()
    if action.nActions != 1 or action.getName(0) != "click" or not action.doAction(0):
        fail("the check box's action: %d, %r" % (action.nActions, action.getName(0)))
    if not pump_until(2, lambda: checked == [("Remember", 1)]):
        fail("checked events after the check box's action: %r" % checked)
    pump(0.5)
    if [l for l in lines() if l.startswith("check")] != ["check 1"] or checked != [("Remember", 1)]:
        fail("after one action: %r, events %r" % (lines(), checked))
    if not check.getState().contains(pyatspi.STATE_CHECKED):
        fail("the check box is not checked after its action")
    note("the check box's action checked it once, with its event")

    checked.clear()
    if not air.queryAction().doAction(0):
        fail("the radio button refused its action")
    if not pump_until(2, lambda: ("Air", 1) in checked):
        fail("no checked event for the radio button: %r" % checked)
    checked.clear()
    if not sea.queryAction().doAction(0):
        fail("the radio button refused its action")
    if not pump_until(2, lambda: sorted(checked) == [("Air", 0), ("Sea", 1)]):
        fail("checked events when Sea took the check from Air: %r" % checked)
    if [l for l in lines() if l.startswith("radio")] != ["radio 0", "radio 1"]:
        fail("the group's changes: %r" % lines())
    if air.getState().contains(pyatspi.STATE_CHECKED):
        fail("Air stayed checked")
    relations = [(r.getRelationType(), [r.getTarget(i).name for i in range(r.getNTargets())])
                 for r in sea.getRelationSet()]
    if relations != [(pyatspi.RELATION_MEMBER_OF, ["Air", "Sea"])]:
        fail("the radio button's relations: %r" % relations)
    note("the radio buttons' actions checked them, and each names its group")

    # The scroll bar's Value: its range, its step, and a value set by the
    # client, which the bar takes as a position, with its event.
    bar = by_name(app, "scroll bar", "")
    if not bar.getState().contains(pyatspi.STATE_VERTICAL):
        fail("the scroll bar is not vertical")
    value = bar.queryValue()
    got = (value.minimumValue, value.maximumValue, value.currentValue, value.minimumIncrement)
    if got != (0, 91, 0, 5):
        fail("the scroll bar's value: %r" % (got,))
    # The event's number is not read: libatspi does not pass a double on
    # as the event's data; a reader asks the source for its value.
    changed_values = []
    pyatspi.Registry.registerEventListener(
        lambda e: changed_values.append(e.source.queryValue().currentValue),
        "object:property-change:accessible-value")
    pump(0.5)
    value.currentValue = 42.4
    if not pump_until(2, lambda: "scroll 42" in lines()):
        fail("setting the value did not move the bar: %r" % lines())
    if not pump_until(1, lambda: changed_values == [42]):
        fail("value events: %r" % changed_values)
    if bar.queryValue().currentValue != 42:
        fail("the bar's value reads %r" % bar.queryValue().currentValue)
    note("the scroll bar took the value set, with its event")

    # The list box's Selection: an item selected, all, none; the selected
    # items out of view named as well; the item's selected event.
    listbox = by_name(app, "list", "")
    selection = listbox.querySelection()
    selected = []
    pyatspi.Registry.registerEventListener(
        lambda e: selected.append((e.source.name, e.detail1)), "object:state-changed:selected")
    pump(0.5)
    if selection.nSelectedChildren != 0 or not listbox.getState().contains(
            pyatspi.STATE_MULTISELECTABLE):
        fail("the list box before its selection: %d selected" % selection.nSelectedChildren)
    if not selection.selectChild(0):
        fail("selectChild refused")
    # ItemIndex is the focused item here, which a client's selection
    # leaves where it is (none): the count is what shows the change.
    def list_counts():
        return [int(l.split()[2]) for l in lines() if l.startswith("list")]

    if not pump_until(2, lambda: list_counts() == [1]):
        fail("selectChild did not select the item: %r" % lines())
    if not pump_until(1, lambda: selected == [("Alpha", 1)]):
        fail("selected events: %r" % selected)
    if (selection.nSelectedChildren != 1 or selection.getSelectedChild(0).name != "Alpha"
            or not selection.isChildSelected(0)):
        fail("after selectChild: %d selected" % selection.nSelectedChildren)
    if not listbox.getChildAtIndex(0).getState().contains(pyatspi.STATE_SELECTED):
        fail("the selected item is not in the selected state")
    if not selection.selectAll():
        fail("selectAll refused")
    if not pump_until(2, lambda: selection.nSelectedChildren == 6):
        fail("selectAll: %d selected" % selection.nSelectedChildren)
    last = selection.getSelectedChild(5)
    if last.name != "Zeta" or last.getRoleName() != "list item":
        fail("the last selected child: %s %r" % (last.getRoleName(), last.name))
    if not selection.deselectChild(0):
        fail("deselectChild refused")
    if not pump_until(2, lambda: selection.nSelectedChildren == 5):
        fail("deselectChild: %d selected" % selection.nSelectedChildren)
    if selection.isChildSelected(0) or selection.getSelectedChild(0).name != "Beta":
        fail("after deselectChild the first selected is %r" % selection.getSelectedChild(0).name)
    if not selection.clearSelection():
        fail("clearSelection refused")
    if not pump_until(2, lambda: selection.nSelectedChildren == 0):
        fail("clearSelection: %d selected" % selection.nSelectedChildren)
    if list_counts() != [1, 6, 5, 0]:
        fail("the list box's changes: %r" % [l for l in lines() if l.startswith("list")])
    note("the list box's selection followed selectChild, selectAll, deselectChild and "
         "clearSelection, with the item's event")

    # grabFocus and Tab give a focused event each, within 200 ms.
    focus = []
    pyatspi.Registry.registerEventListener(
        lambda e: e.detail1 == 1 and focus.append((time.monotonic(), e.source)),
        "object:state-changed:focused")
    pump(0.5)
    asked = time.monotonic()
    if not edit.queryComponent().grabFocus():
        fail("the edit refused the focus")
    if not pump_until(2, lambda: focus):
        fail("no focused event after grabFocus")
    at, source = focus[0]
    if source.getRoleName() != "entry" or at - asked > 0.2:
        fail("focused event of %s after %.0f ms" % (source.getRoleName(), (at - asked) * 1000))
    note("grabFocus: the edit's focused event after %.0f ms" % ((at - asked) * 1000))
    if [n.getRoleName() for n in focused_nodes(app)] != ["entry"]:
        fail("focused after grabFocus: %r" % [n.name for n in focused_nodes(app)])

    focus.clear()
    asked = time.monotonic()
    subprocess.run(["xdotool", "key", "--window", window, "Tab"], check=True)
    if not pump_until(2, lambda: focus):
        fail("no focused event after Tab")
    at, source = focus[0]
    if at - asked > 0.2:
        fail("Tab: the focused event came after %.0f ms" % ((at - asked) * 1000))
    focused = focused_nodes(app)
    if len(focused) != 1 or focused[0].name != source.name or source.getRoleName() == "entry":
        fail("after Tab %s has the focus event and %r the focus" %
             (source.name, [n.name for n in focused]))
    note("Tab: %s's focused event after %.0f ms" % (source.name, (at - asked) * 1000))

    # Text read, inserted and deleted through the edit's interfaces.
    text = edit.queryText()
    if text.getText(0, -1) != "Ada" or text.characterCount != 3:
        fail("the edit reads %r (%d)" % (text.getText(0, -1), text.characterCount))
    editable = edit.queryEditableText()
    if not editable.insertText(3, ", Countess", 10):
        fail("insertText refused")
    if not pump_until(2, lambda: "text Ada, Countess" in lines()):
        fail("insertText did not change the edit: %r" % lines())
    if not editable.deleteText(0, 5):
        fail("deleteText refused")
    if not pump_until(2, lambda: "text Countess" in lines()):
        fail("deleteText did not change the edit: %r" % lines())
    if text.getText(0, -1) != "Countess":
        fail("after the edits the text reads %r" % text.getText(0, -1))
    note("EditableText inserted and deleted in the edit")

    # Typing into the edit gives text-inserted events with what was typed.
    inserted = []
    carets = []
    pyatspi.Registry.registerEventListener(
        lambda e: inserted.append((e.type, e.detail1, e.any_data)), "object:text-changed")
    pyatspi.Registry.registerEventListener(lambda e: carets.append(e.detail1),
                                           "object:text-caret-moved")
    pump(0.5)
    edit.queryComponent().grabFocus()
    pump(0.3)
    subprocess.run(["xdotool", "type", "--window", window, "xy"], check=True)
    if not pump_until(3, lambda: "".join(d for t, _, d in inserted if "insert" in t) == "xy"):
        fail("typing gave the text events %r" % inserted)
    note("typing gave %r" % inserted)
    if not pump_until(1, lambda: carets and carets[-1] == 2):
        fail("caret events while typing: %r" % carets)
    note("the caret's moves came as events: %r" % carets)

    # A menu's window is a popup menu of the application, and its item's
    # action runs the item's handler once the menu has closed.
    changed = []

    def children_changed(e):
        # A child that is gone answers nothing: only an added one is asked
        # for its role.
        if e.source.getRoleName() == "application":
            added = e.type.endswith("add")
            changed.append((e.type, e.any_data.getRoleName() if added else None))

    pyatspi.Registry.registerEventListener(children_changed, "object:children-changed")
    pump(0.5)
    subprocess.run(["xdotool", "mousemove", "--window", window, "150", "70", "click", "3"],
                   check=True)

    def menu():
        for node in app:
            if node.getRoleName() == "popup menu":
                return node
        return None

    if not pump_until(3, lambda: menu() is not None):
        fail("no popup menu after the right click")
    items = [(n.getRoleName(), n.name, n.getState().contains(pyatspi.STATE_SHOWING))
             for n in menu()]
    if items != [("menu item", "Open", True), ("menu item", "Close", True)]:
        fail("the menu's items: %r" % items)
    if not menu().getChildAtIndex(0).queryAction().doAction(0):
        fail("the item refused its action")
    if not pump_until(2, lambda: "menu &Open" in lines()):
        fail("the item's action did not run its handler: %r" % lines())
    if not pump_until(2, lambda: menu() is None):
        fail("the menu stayed open after its item's action")
    want = [("object:children-changed:add", "popup menu"),
            ("object:children-changed:remove", None)]
    if not pump_until(1, lambda: changed == want):
        fail("the application's children events: %r" % changed)
    note("the menu's window came and went as children of the application")
    note("the menu item's action ran its handler and closed the menu")


def wayland(log):
    """The test program on Wayland: found, clicked, focused and edited."""
    app, took = find_app("accessible-test", 10)
    note("the desktop listed the test program after %.0f ms" % (took * 1000))

    def lines():
        with open(log) as f:
            return f.read().splitlines()

    press = by_name(app, "push button", "Press")
    edit = by_name(app, "entry", "Name:")
    if not press.queryAction().doAction(0):
        fail("the button refused its action")
    if not pump_until(2, lambda: "click 1" in lines()):
        fail("the action did not click the button: %r" % lines())
    pump(0.5)
    if [l for l in lines() if l.startswith("click")] != ["click 1"]:
        fail("clicks after one action: %r" % lines())
    note("the button's action clicked it once")
    focus = []
    pyatspi.Registry.registerEventListener(
        lambda e: e.detail1 == 1 and focus.append((time.monotonic(), e.source)),
        "object:state-changed:focused")
    pump(0.5)
    asked = time.monotonic()
    if not edit.queryComponent().grabFocus():
        fail("the edit refused the focus")
    if not pump_until(2, lambda: focus):
        fail("no focused event after grabFocus")
    at, source = focus[0]
    if source.getRoleName() != "entry" or at - asked > 0.2:
        fail("focused event of %s after %.0f ms" % (source.getRoleName(), (at - asked) * 1000))
    note("grabFocus: the edit's focused event after %.0f ms" % ((at - asked) * 1000))
    if not edit.queryEditableText().insertText(3, "!", 1):
        fail("insertText refused")
    if not pump_until(2, lambda: "text Ada!" in lines()):
        fail("insertText did not change the edit: %r" % lines())
    note("EditableText changed the edit")


def absent(name, seconds):
    """The desktop lists no application `name` for `seconds`."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                fail("the desktop lists %s" % name)
        time.sleep(0.05)


if __name__ == "__main__":
    if sys.argv[1] == "wayland":
        wayland(sys.argv[2])
    elif sys.argv[1] == "absent":
        absent(sys.argv[2], float(sys.argv[3]))
    elif sys.argv[1] == "demo":
        demo(sys.argv[2], *map(int, sys.argv[3:7]))
    elif sys.argv[1] == "program":
        program(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        fail("unknown check " + sys.argv[1])
