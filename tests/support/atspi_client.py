"""A UI automation client over AT-SPI, run by the distribution's python3 (where python3-pyatspi is):
finds an application's shown accessible by role and name, the way a screen reader or an automation tool
does, and presses it. The caller gives it the session bus (DBUS_SESSION_BUS_ADDRESS) and display.

    python3 atspi_client.py APP ROLE NAME TIMEOUT_S [--within ROLE[:NAME]] [--descendants] [--press]
                            [--action ACTION] [--set-text TEXT]

prints one JSON line: the accessible found (role, name, description, states, actions, its text where
it has one, the names of its ancestors up to the application, and the names of the application's
push buttons), or {"found": false, ...} when none turned up in time. --within looks only under the
first shown accessible of that role (and name); --descendants adds "ROLE:NAME" of everything under
the one found (shown or not: a closed list's items); --press runs its first action, --action the
action of that name, --set-text replaces its editable text."""
import json
import sys
import time

import pyatspi
from gi.repository import Atspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def find(root, role, name=None):
    """The first shown accessible with the role and name (any name when None)."""
    return pyatspi.findDescendant(root, lambda a: a is not None and a.getRoleName() == role and
                                  (name is None or a.name == name) and a.getState().contains(pyatspi.STATE_SHOWING))


def option(name):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv[5:] else None


def descendants(accessible):
    return [f"{a.getRoleName()}:{a.name}" for a in pyatspi.findAllDescendants(accessible, lambda a: a is not None)]


def describe(accessible, app):
    ancestors, parent = [], accessible.parent
    while parent is not None and parent != app:
        ancestors.append(f"{parent.getRoleName()}:{parent.name}")
        parent = parent.parent
    action = accessible.queryAction()
    try:
        text = accessible.queryText().getText(0, -1)
    except NotImplementedError:
        text = None
    buttons = pyatspi.findAllDescendants(app, lambda a: a is not None and a.getRoleName() == "push button")
    return {"found": True, "role": accessible.getRoleName(), "name": accessible.name,
            "description": accessible.description,
            "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()),
            "actions": [action.getName(i) for i in range(action.nActions)], "text": text, "ancestors": ancestors,
            "buttons": sorted(b.name for b in buttons if b.getState().contains(pyatspi.STATE_SHOWING))}


def main():
    app_name, role, name, timeout_s = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    options = sys.argv[5:]
    deadline, app, found = time.monotonic() + timeout_s, None, None
    while time.monotonic() < deadline and found is None:
        if app is None and (app := application(app_name)) is not None:
            app.set_cache_mask(Atspi.Cache.NONE)  # the list changes while we look
        root = app
        if app is not None and (within := option("--within")) is not None:
            within_role, _, within_name = within.partition(":")
            root = find(app, within_role, within_name or None)
        found = find(root, role, name) if root is not None else None
        if found is None:
            time.sleep(0.5)
    if found is None:
        print(json.dumps({"found": False, "application": app is not None}))
        return
    report = describe(found, app)
    if "--descendants" in options:
        report["descendants"] = descendants(found)
    if "--press" in options:
        report["pressed"] = found.queryAction().doAction(0)
    if (name := option("--action")) is not None:
        action = found.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        report["pressed"] = name in names and action.doAction(names.index(name))
    if (text := option("--set-text")) is not None:
        report["set"] = found.queryEditableText().setTextContents(text)
    print(json.dumps(report))


if __name__ == "__main__":
    main()
