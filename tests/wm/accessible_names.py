#!/usr/bin/env python3
"""The names and descriptions that assistive technology reads of the kiosk's controls, taken from
the AT-SPI tree of the real kiosk. Run on a display of its own and on a private session bus:
run_under_window_manager dbus-run-session -- python3 accessible_names.py URNA

It starts the kiosk in a fresh folder with a list on ballot page 1, reads the main window's
controls, then opens the ballot and checks in through the tree itself, as a screen reader's user
would, and reads the ballot's controls. Prints every miss and exits 1 if there is one."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

WAIT_SECONDS = 20


def write_cp1251(path, text):
    with open(path, "wb") as out:
        out.write(text.replace("\n", "\r\n").encode("cp1251"))


def section(name, values):
    return f"[{name}]\n" + "".join(f"Ident{k}={v}\n" for k, v in enumerate(values))


def make_kiosk_folder(urna):
    folder = tempfile.mkdtemp(prefix="urna-a11y-")
    shutil.copy2(urna, os.path.join(folder, "urna"))
    os.mkdir(os.path.join(folder, "voters"))
    empty = ["#"] * 8
    write_cp1251(os.path.join(folder, "urnakandidat1.ini"),
                 section("Prezident", ["Иванов Иван", "Петрова Анна"] + empty) +
                 section("MinObr", ["Сидоров Пётр", "#"] + empty))
    zeros = ["0"] * 10
    for page, (left, right) in enumerate(
            [("Prezident", "MinObr"), ("MinCulture", "FizCulture"), ("Obp", "Kraeved")], 1):
        write_cp1251(os.path.join(folder, f"urnacount{page}.ini"),
                     section(left, zeros) + section(right, zeros))
    return folder


def wait_for(what, find):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes under the walk while windows come and go
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit(f"error: {what} did not come within {WAIT_SECONDS} s")


def kiosk_application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def shown_window(app, number):
    """The shown top-level windows of the kiosk, in the tree's order, or None if fewer."""
    windows = [w for w in app if w is not None and showing(w)]
    return windows[number] if len(windows) > number else None


CONTROL_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT,
                 pyatspi.ROLE_PASSWORD_TEXT}


def controls(window):
    """(role, name, description) of the window's shown controls."""
    return [(node.getRoleName(), node.name, node.description) for node in descendants(window)
            if node.getRole() in CONTROL_ROLES and showing(node)]


def named(window, name, role=pyatspi.ROLE_PUSH_BUTTON):
    for node in descendants(window):
        if node.name == name and node.getRole() == role and showing(node):
            return node
    return None


def check(misses, seen, role, name, description_has):
    for seen_role, seen_name, seen_description in seen:
        if seen_role == role and seen_name == name:
            if description_has not in seen_description:
                misses.append(f"{role} '{name}': description '{seen_description}' "
                              f"lacks '{description_has}'")
            return
    misses.append(f"no {role} named '{name}' among: {seen}")


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: accessible_names.py URNA")
    folder = make_kiosk_folder(sys.argv[1])
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    log = open(os.path.join(folder, "stderr.log"), "w")
    kiosk = subprocess.Popen([os.path.join(folder, "urna")], env=env, stderr=log)
    misses = []
    try:
        app = wait_for("the kiosk in the AT-SPI tree", lambda: kiosk_application(kiosk.pid))
        main_window = wait_for("the main window", lambda: shown_window(app, 0))
        if main_window.getRole() != pyatspi.ROLE_FRAME or main_window.name != "Голосование":
            misses.append(f"the main window is a {main_window.getRoleName()} named "
                          f"'{main_window.name}'")
        seen = wait_for("the main window's controls", lambda: controls(main_window))
        check(misses, seen, "text", "Логин", "оператор")
        check(misses, seen, "password text", "Пароль", "оператор")
        check(misses, seen, "push button", "OK: вход оператора", "логин")
        check(misses, seen, "push button", "Голосование", "бюллетень")
        check(misses, seen, "push button", "Настройки", "кандидат")
        check(misses, seen, "push button", "Результаты", "результаты")

        voting = wait_for("the voting image", lambda: named(main_window, "Голосование"))
        voting.queryAction().doAction(0)
        ballot = wait_for("ballot page 1", lambda: named(app, "Фамилия и Имя", pyatspi.ROLE_TEXT) and
                          shown_window(app, 1))
        name_field = named(ballot, "Фамилия и Имя", pyatspi.ROLE_TEXT)
        name_field.queryEditableText().setTextContents("Петров Пётр")
        named(ballot, "OK: отметиться").queryAction().doAction(0)
        wait_for("the ballot's posts", lambda: named(ballot, "Проголосовать: Президент"))
        seen = controls(ballot)
        check(misses, seen, "text", "Фамилия и Имя", "фамилию и имя")
        check(misses, seen, "push button", "OK: отметиться", "бюллетень")
        check(misses, seen, "radio button", "Иванов Иван", "Кандидат на пост: Президент")
        check(misses, seen, "radio button", "Петрова Анна", "Кандидат на пост: Президент")
        check(misses, seen, "radio button", "Сидоров Пётр",
              "Кандидат на пост: Министр образования")
        check(misses, seen, "push button", "Проголосовать: Президент", "Президент")
        check(misses, seen, "push button", "Проголосовать: Министр образования",
              "Министр образования")
        check(misses, seen, "push button", "Далее", "следующей странице")
    finally:
        kiosk.send_signal(signal.SIGKILL)
        kiosk.wait()
        log.close()
        if misses or kiosk.returncode not in (0, -signal.SIGKILL):
            with open(os.path.join(folder, "stderr.log")) as errors:
                sys.stderr.write(errors.read())
        shutil.rmtree(folder, ignore_errors=True)
    for miss in misses:
        print("miss:", miss)
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
