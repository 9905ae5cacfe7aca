"""Reads the program's accessibility tree through AT-SPI (pyatspi) while playing it with
xdotool: names, roles and states of the controls on both screens, the board's rows, the
abort dialog and the result; then wins a whole game through AT-SPI alone, pressing buttons,
marks and pegs through their actions and reading the board's lines. Prints the board
screen's tree as it was read."""

import itertools
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

WINDOW = sys.argv[1]
failures = 0


def check(what, ok):
    global failures
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures += 1
    return ok


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def key(name):
    xdo("key", "--window", WINDOW, name)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Quorvex":
            app.set_cache_mask(Atspi.Cache.NONE)
            return app
    return None


def walk(node, depth=0):
    """(depth, node) for the node and everything below it."""
    yield depth, node
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def controls(app):
    """{(role, name): node} of everything showing."""
    found = {}
    for _, node in walk(app):
        if showing(node):
            found[(node.getRoleName(), node.name)] = node
    return found


# What a screen reader that keeps its own copy of the tree hears: new lines and new names.
heard = []


def on_event(event):
    try:
        if event.type.startswith("object:children-changed:add"):
            heard.append(("added", event.any_data.name if event.any_data else ""))
        elif event.type.startswith("object:property-change:accessible-name"):
            heard.append(("named", event.source.name))
    except Exception:  # the object may be gone already
        pass


EVENTS = ("object:children-changed", "object:property-change:accessible-name")
pyatspi.Registry.registerEventListener(on_event, *EVENTS)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def poll(condition, seconds):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        pump()
        try:
            value = condition()
        except Exception:  # the tree changes while it is read
            value = None
        if value:
            return value
        time.sleep(0.1)
    return None


def wait(what, condition, seconds=10):
    value = poll(condition, seconds)
    if value:
        print("ok: " + what, flush=True)
        return value
    check(what, False)
    return None


def click(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdo("mousemove", "--sync", str(e.x + e.width // 2), str(e.y + e.height // 2))
    xdo("click", "1")


def board_lines(app):
    for _, node in walk(app):
        if node.getRoleName() == "panel" and node.name == "Spielbrett":
            return [line.name for line in node]
    return None


def dump(app):
    for depth, node in walk(app):
        if depth == 0 or showing(node):
            state = node.getState()
            marks = [n for s, n in ((pyatspi.STATE_CHECKED, "checked"),
                                    (pyatspi.STATE_FOCUSED, "focused"),
                                    (pyatspi.STATE_SENSITIVE, None)) if state.contains(s) and n]
            if not state.contains(pyatspi.STATE_SENSITIVE):
                marks.append("insensitive")
            extra = " [" + ", ".join(marks) + "]" if marks else ""
            print("  " * depth + f'{node.getRoleName()} "{node.name}"{extra}')


COLOURS = ["rot", "türkis", "blau", "gelb", "grün", "lila", "grau", "braun"]

app = wait("the program is on the accessibility bus", application)
if app is None:
    sys.exit(1)
# The program's bridge sends only the events it knows a listener for. Registered anew now
# that the program is on the bus, the listener reaches it also when the bridge asked for the
# listeners before the first registration and did not hear of it (seen on a slow machine).
pyatspi.Registry.deregisterEventListener(on_event, *EVENTS)
pyatspi.Registry.registerEventListener(on_event, *EVENTS)
settle = time.monotonic() + 0.5
while time.monotonic() < settle:
    pump()
    time.sleep(0.05)

# --- the settings screen ---
now = controls(app)
expected = [
    ("frame", "Quorvex"),
    ("radio button", "8 Farben verwenden"), ("radio button", "6 Farben verwenden"),
    ("radio button", "4 Farben verwenden"), ("check box", "Doppelte Farben erlauben"),
    ("check box", "Bloß 11 Zeilen"), ("push button", "Weiter"),
    ("push button", "Ton ein/aus"), ("push button", "Minimieren"),
    ("push button", "Programm beenden"), ("label", "Schwierigkeitsgrad:"), ("label", "3"),
]
for role, name in expected:
    check(f'settings screen: {role} "{name}"', (role, name) in now)
checked = sorted(n for (r, n), node in now.items()
                 if r in ("radio button", "check box")
                 and node.getState().contains(pyatspi.STATE_CHECKED))
check(f"only 6 colours is checked ({checked})", checked == ["6 Farben verwenden"])
duplicates = now[("check box", "Doppelte Farben erlauben")]
labelled_by = [target.name for relation in duplicates.getRelationSet()
               if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
               for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
check(f"the check box is labelled by the label of its line ({labelled_by})",
      labelled_by == ["Doppelte Farben erlauben"])
check("the sound button is checked while sound is on",
      now[("push button", "Ton ein/aus")].getState().contains(pyatspi.STATE_CHECKED))
check("no palette peg shows on the settings screen",
      not any(r == "push button" and n in COLOURS for r, n in now))

key("8")
wait("the key 8 checks 8 colours", lambda: controls(app)[("radio button", "8 Farben verwenden")]
     .getState().contains(pyatspi.STATE_CHECKED))
wait("and the difficulty reads 6", lambda: ("label", "6") in controls(app))

click(controls(app)[("push button", "Weiter")])
wait("Weiter leads to the board", lambda: ("push button", "Start") in controls(app))

# --- the board ---
now = controls(app)
for role, name in [("push button", "Start"), ("push button", "Einstellungen"),
                   ("panel", "Spielbrett"), ("label", "NUV-Software Version 1.2")]:
    check(f'board screen: {role} "{name}"', (role, name) in now)
key("s")
wait("S starts a game: the button reads Abbruch",
     lambda: ("push button", "Abbruch") in controls(app))
now = wait("all eight pegs show",
           lambda: (lambda c: c if all(("push button", n) in c for n in COLOURS) else None)(
               controls(app)))

row = ["rot", "blau", "gelb", "grün"]
# A row that happens to be the code wins the game, and the abort question below needs one
# running: then N starts a new game and the row is played again.
for attempt in range(1, 4):
    heard.clear()
    for i, colour in enumerate(row):
        click(controls(app)[("push button", colour)])
        want = "Reihe 1: " + ", ".join(row[: i + 1])
        wait(f"the row being filled reads {want!r}",
             lambda: any(line.startswith(want) for line in board_lines(app) or []))
    lines = wait("the completed row reads with its dots",
                 lambda: [l for l in board_lines(app) or [] if " – " in l])
    match = re.fullmatch(r"Reihe 1: rot, blau, gelb, grün – (\d) grün, (\d) gelb", lines[0]) \
        if lines else None
    if not (match and match.groups() == ("4", "0")) or attempt == 3:
        break
    print(f"try {attempt}: the row was the code; a new game", flush=True)
    key("n")
    wait("N starts a new game: the button reads Abbruch",
         lambda: ("push button", "Abbruch") in controls(app))
    wait("all eight pegs show again",
         lambda: all(("push button", n) in controls(app) for n in COLOURS))
check(f"the row's text has the form 'Reihe 1: rot, blau, gelb, grün – G grün, Y gelb' "
      f"({lines[0] if lines else None!r})", match is not None)
check("a row that is not the code was played", match is not None and match.groups() != ("4", "0"))

wait("the bus announced the row as it came", lambda: ("added", "Reihe 1: rot") in heard)
wait("and each change of its text", lambda: any(
    h[0] == "named" and h[1] == lines[0] for h in heard) if lines else False)

print("--- the board screen as read, one row played ---")
dump(app)
print("---")

# --- the abort question ---
key("a")
dialog = wait("A asks the abort question as a dialog",
              lambda: next((n for _, n in walk(app)
                            if n.getRoleName() == "dialog" and showing(n)), None))
if dialog is not None:
    inside = [(n.getRoleName(), n.name) for _, n in walk(dialog) if showing(n)]
    check(f'the dialog is named "Spiel abbrechen?" ({dialog.name!r})',
          dialog.name == "Spiel abbrechen?")
    for item in [("label", "Spiel abbrechen?"), ("push button", "Ja"), ("push button", "Nein")]:
        check(f"the dialog holds {item}", item in inside)
    ja = next(n for _, n in walk(dialog) if n.name == "Ja")
    check("Ja has the focus", ja.getState().contains(pyatspi.STATE_FOCUSED))
    check("the pegs take no click while the question is open",
          not controls(app)[("push button", "rot")].getState().contains(pyatspi.STATE_SENSITIVE))
    key("j")
result = wait("after yes the board reads the result with the code",
              lambda: [l for l in board_lines(app) or [] if l.startswith("Abgebrochen")])
if result and match:
    code = result[0].split("Code: ")[1].split(", ")
    guess = row
    green = sum(g == c for g, c in zip(guess, code))
    yellow = sum(g != c and g in code for g, c in zip(guess, code))
    check(f"the row's dots are those of the code {code} ({green} grün, {yellow} gelb)",
          (int(match.group(1)), int(match.group(2))) == (green, yellow))

# --- a whole game through the bus alone ---
# As a screen reader user plays: every button, mark and peg pressed through its action, the
# board read from its lines. The code is found the way such a player finds it, from the dots:
# each row is the first code that agrees with every row's dots so far (six colours without
# duplicates take at most six rows so).


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))


def dots(guess, code):
    green = sum(g == c for g, c in zip(guess, code))
    return green, sum(g != c and g in code for g, c in zip(guess, code))


def showing_control(role, name):
    return lambda: controls(app).get((role, name))


def play_through_the_bus():
    press(wait("the settings button shows", showing_control("push button", "Einstellungen")))
    press(wait("the settings screen shows", showing_control("radio button", "6 Farben verwenden")))
    wait("the press on the mark checks 6 colours", lambda: controls(app)[
        ("radio button", "6 Farben verwenden")].getState().contains(pyatspi.STATE_CHECKED))
    press(controls(app)[("push button", "Weiter")])
    press(wait("Weiter leads to the board", showing_control("push button", "Start")))
    wait("Start starts a game: the button reads Abbruch",
         showing_control("push button", "Abbruch"))
    colours = COLOURS[:6]
    if not wait("the six pegs show",
                lambda: all(("push button", n) in controls(app) for n in colours)):
        return
    candidates = list(itertools.permutations(colours, 4))
    for row in range(1, 13):
        guess = candidates[0]
        for i, colour in enumerate(guess):
            peg = wait(f"row {row}: the peg {colour} shows", showing_control("push button", colour))
            if peg is None:
                return
            press(peg)
            want = f"Reihe {row}: " + ", ".join(guess[: i + 1])
            # The board takes no peg while the lid still drops, a press no more than a click;
            # a reader who hears nothing presses again.
            if row == 1 and i == 0:
                for _ in range(5):
                    if poll(lambda: any(l.startswith(want) for l in board_lines(app) or []), 1):
                        break
                    # The peg as the tree has it now: the one first found may be the hidden
                    # peg of the game before.
                    peg = poll(showing_control("push button", colour), 1) or peg
                    press(peg)
            if not wait(f"the press placed it: {want!r}",
                        lambda: any(l.startswith(want) for l in board_lines(app) or [])):
                return
            if row == 1 and i == 0:
                # The peg is used up in the row and hidden; a reader that still holds it
                # presses it again, and then the next peg.
                check(f"the used-up peg {colour} no longer shows", not showing(peg))
                press(peg)
        line = wait(f"row {row} reads with its dots", lambda: next(
            (l for l in board_lines(app) or [] if l.startswith(f"Reihe {row}: ") and " – " in l),
            None))
        found = re.fullmatch(r"Reihe \d+: (.*) – (\d) grün, (\d) gelb", line or "")
        if not check(f"the row reads the four pegs pressed ({line!r})",
                     found is not None and found.group(1) == ", ".join(guess)):
            return
        got = (int(found.group(2)), int(found.group(3)))
        if got == (4, 0):
            result = wait("the board reads the win with the code", lambda: next(
                (l for l in board_lines(app) or [] if l.startswith("Gewonnen")), None))
            check(f"won in row {row}, the code being the row ({result!r})",
                  result == f"Gewonnen in Reihe {row} – Code: " + ", ".join(guess))
            wait("the game button reads Neu", showing_control("push button", "Neu"))
            wait('the heart shows with "Gewonnen"', showing_control("label", "Gewonnen"))
            return
        candidates = [c for c in candidates if dots(guess, c) == got]
        if not check(f"row {row}: {got[0]} grün, {got[1]} gelb leave "
                     f"{len(candidates)} codes", candidates):
            return
    check("the game was won within its rows", False)


play_through_the_bus()
press(controls(app)[("push button", "Programm beenden")])
sys.exit(1 if failures else 0)
