#!/usr/bin/python3
"""The desktop program's controls found by their accessible names over the accessibility bus, so
that a control added to the window or to the print dialog cannot make the print test act on
another one. Run with Debian's python3 (python3-gi, gir1.2-atspi-2.0) inside the test's session.

  controls.py tick NAME        ticks the page's check box NAME
  controls.py choose LIST ITEM chooses ITEM in the page's list LIST
  controls.py focus FIELD      puts the keyboard in the page's text field FIELD
  controls.py print            presses Print in the print dialog once it can print, and waits
                               until the dialog has closed

Each waits up to 30 s for what it needs and fails naming what it did not see.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM = "plicora"
WAIT_S = 30


def fail(message):
    sys.exit(f"controls.py: {message}")


# What `find` finds once it finds something.
def wait_for(find, what):
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    fail(f"{what}: not seen within {WAIT_S} s")


def wait_until(condition, what):
    wait_for(lambda: True if condition() else None, what)


def has_state(node, state):
    return node.get_state_set().contains(state)


def children(node):
    try:
        return [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.GError:
        return []


def program():
    desktop = Atspi.get_desktop(0)
    return next((app for app in children(desktop) if app is not None and app.get_name() == PROGRAM), None)


def shown(node):
    return has_state(node, Atspi.StateType.SHOWING) and has_state(node, Atspi.StateType.VISIBLE)


# The first element under `root`, depth first, whose role is `role` and whose name passes `named`;
# only one shown on screen unless `hidden_too`.
def element(root, role, named, hidden_too=False):
    if root is None:
        return None
    pending = [root]
    while pending:
        node = pending.pop()
        try:
            if node.get_role() == role and named(node.get_name()) and (hidden_too or shown(node)):
                return node
        except GLib.GError:
            continue
        pending.extend(reversed(children(node)))
    return None


def named_exactly(name):
    return lambda text: text == name


def window(name):
    return element(program(), Atspi.Role.FRAME, named_exactly(name))


def page_element(role, named, what):
    return wait_for(lambda: element(window("Plicora"), role, named), what)


# Does the element's own action: a check box's "check", a button's "click", a list item's.
def press(node, what):
    if node.get_n_actions() == 0 or not node.do_action(0):
        fail(f"{what} did not take its action")


def tick(name):
    box = page_element(Atspi.Role.CHECK_BOX, named_exactly(name), f'the check box "{name}"')
    if has_state(box, Atspi.StateType.CHECKED):
        fail(f'the check box "{name}" is ticked already')
    press(box, f'the check box "{name}"')
    wait_until(lambda: has_state(box, Atspi.StateType.CHECKED), f'a tick in "{name}"')


# A list or a text field is named by its label and then what it shows: "Format Booklet
# (saddle-stitch)", "Rows 1".
def labelled(name):
    return lambda text: text == name or text.startswith(f"{name} ")


# A list's items are there while it is closed, though not shown.
def choose(name, item):
    box = page_element(Atspi.Role.COMBO_BOX, labelled(name), f'the list "{name}"')

    def listed():
        return element(box, Atspi.Role.MENU_ITEM, named_exactly(item), hidden_too=True)

    entry = wait_for(listed, f'"{item}" in the list "{name}"')
    press(entry, f'"{item}" in the list "{name}"')
    wait_until(lambda: box.get_name() == f"{name} {item}", f'"{item}" chosen in "{name}"')


def focus(name):
    field = page_element(Atspi.Role.ENTRY, labelled(name), f'the field "{name}"')
    field.grab_focus()
    wait_until(lambda: has_state(field, Atspi.StateType.FOCUSED), f'the keyboard in "{name}"')


def dialog():
    return element(program(), Atspi.Role.DIALOG, named_exactly("Print"))


# Print answers only once the dialog has found the default printer: until then it is insensitive.
def print_with_dialog():
    shown_dialog = wait_for(dialog, "the print dialog")

    def print_button():
        button = element(shown_dialog, Atspi.Role.PUSH_BUTTON, named_exactly("Print"))
        return button if button is not None and has_state(button, Atspi.StateType.SENSITIVE) else None

    press(wait_for(print_button, "a Print button that can print"), "the Print button")
    wait_until(lambda: dialog() is None, "the print dialog's closing")


def main(arguments):
    commands = {"tick": (tick, 1), "choose": (choose, 2), "focus": (focus, 1), "print": (print_with_dialog, 0)}
    if not arguments or arguments[0] not in commands or len(arguments) - 1 != commands[arguments[0]][1]:
        fail(__doc__)
    run, _ = commands[arguments[0]]
    run(*arguments[1:])


if __name__ == "__main__":
    main(sys.argv[1:])
