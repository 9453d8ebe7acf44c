"""A private X server, window manager and accessibility bus for one run of
the real program, and the tools to drive it and to read what assistive
technology is told. The X server and window manager are started by the C++
end-to-end tests' own session code.

Run inside `dbus-run-session`, so the session bus, the accessibility bus
launched on it and every client of it belong to this run alone. Everything
started here is stopped by process id when the session closes.
"""

import atexit
import collections
import os
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


# How long a wait for the X server, the window manager or the bus may take
# before it counts as a failure. Waits end as soon as their condition holds,
# so this only bounds a failing run; it is long because these tests run side
# by side on busy machines that may have two cores.
PATIENCE = 30


def wait_for(condition, timeout, step=0.02):
    """Polls until condition() is true; its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def run_isolated(args, timeout):
    """Runs a command in a process group of its own, its output to a file:
    services the bus starts for it may outlive it holding a pipe open. On
    time-out the whole group goes. The exit code (None on time-out) and the
    output."""
    with tempfile.TemporaryFile(mode="w+") as out:
        p = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            code = p.wait(timeout)
        except subprocess.TimeoutExpired:
            code = None
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        p.wait()
        out.seek(0)
        return code, out.read()


def x_session_program(binary):
    """The C++ end-to-end tests, which start the X server and window manager
    for these tests as for their own: where ctest says, else where the build
    puts them, beside the program in tests/."""
    return os.environ.get("VELTRANO_X_SESSION") or os.path.join(
        os.path.dirname(os.path.abspath(binary)), "tests", "e2e_tests")


def _stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(2)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(2)


class Session:
    def __init__(self, binary, env=None):
        self.binary = binary
        self.processes = []
        self.x_session = None
        # Whatever ends this process, nothing it started stays behind.
        atexit.register(self.close)
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
        self.program = None
        self.env = dict(os.environ)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        if env:
            self.env.update(env)
        self.display = self._start_x_session()
        self.env["DISPLAY"] = self.display
        self._start_bus()

    # -- processes -------------------------------------------------------

    def spawn(self, args, **kw):
        """Starts a process in this session's environment, stopped with it."""
        p = subprocess.Popen(args, env=self.env, **kw)
        self.processes.append(p)
        return p

    def _start_x_session(self):
        # The server and window manager the C++ tests work in, started by
        # their code: it writes the display once the window manager frames
        # new windows, and stops both when its standard input closes.
        with tempfile.TemporaryFile() as said:
            self.x_session = subprocess.Popen(
                [x_session_program(self.binary), "--x-session"], env=self.env,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=said)
            display = self.x_session.stdout.readline().decode().strip()
            if not display:
                self.x_session.wait()
                said.seek(0)
                raise RuntimeError("no X session: " + said.read().decode(errors="replace"))
        return display

    def _start_bus(self):
        # Qt joins the accessibility bus by itself once the session bus says
        # accessibility is on.
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        enabled = wait_for(lambda: self.tool(
            ["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
             "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
             "org.a11y.Status", "IsEnabled", "<true>"], check=False) is not None, PATIENCE)
        if not enabled:
            raise RuntimeError("no accessibility bus")
        Atspi.init()

    def start_program(self, **kw):
        self.program = self.spawn([self.binary], **kw)
        return self.program

    def close(self):
        for p in reversed(self.processes):
            _stop(p)
        self.processes = []
        if self.x_session is not None:
            x, self.x_session = self.x_session, None
            x.stdin.close()
            try:
                x.wait(PATIENCE)
            except subprocess.TimeoutExpired:
                _stop(x)
            x.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- the X side ------------------------------------------------------

    def tool(self, args, check=True):
        """Runs a tool on this display; its output, or None if it failed."""
        r = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=20)
        if r.returncode != 0:
            if check:
                raise RuntimeError(f"{args[0]} failed: {r.stderr.strip()}")
            return None
        return r.stdout

    def window_titles(self):
        pid = str(self.program.pid)
        titles = []
        for line in (self.tool(["wmctrl", "-lp"], check=False) or "").splitlines():
            f = line.split(None, 4)
            if len(f) >= 4 and f[2] == pid:
                titles.append(f[4] if len(f) > 4 else "")
        return titles

    def wait_for_window(self, title, timeout=10):
        return wait_for(lambda: title in self.window_titles(), timeout)

    def wait_for_no_window(self, title, timeout=10):
        return wait_for(lambda: title not in self.window_titles(), timeout)

    def window_id(self, title):
        pid = str(self.program.pid)
        for line in (self.tool(["wmctrl", "-lp"], check=False) or "").splitlines():
            f = line.split(None, 4)
            if len(f) >= 4 and f[2] == pid and (f[4] if len(f) > 4 else "") == title:
                return f[0]
        return None

    def close_window(self, title, timeout=30):
        # A window can be on the accessibility bus before the window manager
        # lists it, and a close request for a window it does not manage yet
        # is lost: wait until it is listed.
        wid = wait_for(lambda: self.window_id(title), timeout)
        if not wid:
            raise RuntimeError(f"no managed window {title!r} to close in {timeout} s")
        self.tool(["wmctrl", "-i", "-c", wid])

    def point_at(self, x, y):
        self.tool(["xdotool", "mousemove", str(x), str(y)])

    def click_at(self, x, y):
        self.tool(["xdotool", "mousemove", str(x), str(y), "click", "1"])

    def key(self, *keys):
        self.tool(["xdotool", "key"] + list(keys))

    def tap(self, key, hold_ms=150):
        """A key held for a while: a screen reader listening to the keyboard
        misses a tap that takes no time at all."""
        self.tool(["xdotool", "keydown", key, "sleep", str(hold_ms / 1000), "keyup", key])

    def active_window_title(self):
        name = self.tool(["xdotool", "getactivewindow", "getwindowname"], check=False)
        return (name or "").strip()

    def wait_for_active(self, title, timeout=10):
        return wait_for(lambda: self.active_window_title() == title, timeout)

    # -- the accessibility side -------------------------------------------

    def application(self, timeout=10):
        """The program's accessible application, once it is on the bus."""
        def find():
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                try:
                    if app is not None and app.get_process_id() == self.program.pid:
                        # Read afresh each time: the tests look for changes.
                        app.set_cache_mask(Atspi.Cache.NONE)
                        return app
                except GLib.Error:
                    pass
            return None
        return wait_for(find, timeout)

    def windows(self):
        app = self.application()
        if app is None:
            return []
        app.clear_cache()
        return [app.get_child_at_index(i) for i in range(app.get_child_count())]

    def window(self, name, timeout=10):
        def find():
            for w in self.windows():
                if w is not None and w.get_name() == name and states(w) & {"showing"}:
                    return w
            return None
        return wait_for(find, timeout)


def states(accessible):
    s = accessible.get_state_set()
    return {Atspi.StateType(v).value_nick for v in range(Atspi.StateType.LAST_DEFINED)
            if s.contains(Atspi.StateType(v))}


def role(accessible):
    """The role as its Atspi.Role value: the names differ between releases
    of the accessibility library ("push button" became "button")."""
    return accessible.get_role()


class Box(collections.namedtuple("Box", "x y width height")):
    """An accessible's extents on the screen."""

    def inside(self, other):
        return (self.width > 0 and self.height > 0 and other.x <= self.x and
                other.y <= self.y and self.x + self.width <= other.x + other.width and
                self.y + self.height <= other.y + other.height)

    def middle(self):
        return self.x + self.width // 2, self.y + self.height // 2


def extents(accessible):
    e = accessible.get_extents(Atspi.CoordType.SCREEN)
    return Box(e.x, e.y, e.width, e.height)


def children(accessible, kind=None):
    """The children, or those with the Atspi.Role given."""
    out = [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]
    return [c for c in out if c is not None and (kind is None or role(c) == kind)]


def descendants(accessible):
    """Every accessible below this one, depth first, in child order."""
    out = []
    for i in range(accessible.get_child_count()):
        c = accessible.get_child_at_index(i)
        if c is None:
            continue
        out.append(c)
        out.extend(descendants(c))
    return out


def find(accessible, name, kind=None):
    """The first accessible below this one with the name and, if given, the
    Atspi.Role."""
    for d in descendants(accessible):
        if d.get_name() == name and (kind is None or role(d) == kind):
            return d
    return None


def action_names(accessible):
    a = accessible.get_action_iface()
    if a is None:
        return []
    return [a.get_action_name(i) for i in range(a.get_n_actions())]


def do_action(accessible, name):
    """Runs the named action; what the application answered (False if it
    offers no such action)."""
    names = action_names(accessible)
    if name not in names:
        return False
    return accessible.get_action_iface().do_action(names.index(name))
