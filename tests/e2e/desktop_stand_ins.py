"""Hostile desktop services for one run of the program: a private session
bus, and on it stand-ins that own the accessibility bus's or the portal's
name and stay silent, or sockets that accept and never answer.

    python3 desktop_stand_ins.py CASE

prints NAME=VALUE lines for the program's environment, then "ready", then
"asked WHAT" each time the program reaches a stand-in: "socket" for a
connection, "INTERFACE.MEMBER from SENDER" for a call, "INTERFACE.PROPERTY
from SENDER" for a read (SENDER the caller's unique name on the bus), and
"saw INTERFACE.MEMBER" for a call a monitor of the accessibility bus sees
going to a service that is not there. Orders on its standard input, each
answered with a line once done: "freeze" stops the session bus (SIGSTOP):
"froze session"; "stall-a11y" stops the accessibility bus for 300 ms:
"stalled a11y" as it stops. Everything ends, by process id, when standard
input closes.
"""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading

from gi.repository import Gio, GLib

BUS_CONFIG = """<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <!-- The largest message D-Bus allows, not the daemon's 32 MiB, so that
       an address list as long as a message may be reaches the program. -->
  <limit name="max_message_size">134217728</limit>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

A11Y = "org.a11y.Bus"
REGISTRY = "org.a11y.atspi.Registry"
PORTAL = "org.freedesktop.portal.Desktop"

out_lock = threading.Lock()


def say(line):
    with out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Stack:
    def __init__(self):
        self.processes = []
        self.sockets = []
        self.connections = []
        self.stalled = None  # the bus "stall-a11y" stops: an index of processes
        self.folder = tempfile.TemporaryDirectory()

    def close(self):
        for p in self.processes:
            p.send_signal(signal.SIGCONT)
            p.terminate()
            try:
                p.wait(2)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        for s in self.sockets:
            s.close()
        self.folder.cleanup()

    def bus(self):
        """A private bus with no service folders, so it starts nothing; its
        address."""
        config = os.path.join(self.folder.name, "bus-%d.conf" % len(self.processes))
        with open(config, "w") as f:
            f.write(BUS_CONFIG)
        p = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork",
                              "--print-address=1"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        self.processes.append(p)
        return p.stdout.readline().strip()

    def socket(self, answer_auth):
        """A socket that accepts and never answers, or that completes
        authentication and then stays silent; its address."""
        name = "veltrano-stand-in-%d-%d" % (os.getpid(), len(self.sockets))
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind("\0" + name)
        s.listen(16)
        self.sockets.append(s)

        def serve():
            while True:
                try:
                    c, _ = s.accept()
                except OSError:
                    return
                self.sockets.append(c)
                say("asked socket")
                if answer_auth:
                    threading.Thread(target=authenticate, args=(c,), daemon=True).start()

        def authenticate(c):
            data = b""
            try:
                while b"\r\n" not in data:
                    chunk = c.recv(4096)
                    if not chunk:
                        return
                    data += chunk
                c.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
                while c.recv(4096):
                    pass
            except OSError:
                pass

        threading.Thread(target=serve, daemon=True).start()
        return "unix:abstract=" + name

    def client(self, address, on_call):
        """A connection to the bus at `address` that hands every call coming
        in to on_call(connection, message), and GDBus none of them."""
        c = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.connections.append(c)

        def filter_(conn, message, incoming, _):
            if not incoming or message.get_message_type() != Gio.DBusMessageType.METHOD_CALL:
                return message
            on_call(conn, message)
            return None

        c.add_filter(filter_, None)
        return c

    def service(self, address, name, answers, others=None):
        """Owns `name` on the bus at `address` and answers the calls in
        `answers`: member (or, for Get, property) to a reply body, an error
        name, or a function of the caller's connection giving either. Every
        other call to it gets the error `others`, or is dropped."""
        def on_call(conn, message):
            member = message.get_member()
            asked = message.get_interface() + "." + member
            if member == "Get":
                member = message.get_body().unpack()[1]
                asked = ".".join(message.get_body().unpack())
            say("asked %s from %s" % (asked, message.get_sender()))
            answer = answers.get(member, others)
            if callable(answer):
                answer = answer(conn)
            if answer is None:
                return
            if isinstance(answer, str):
                reply = message.new_method_error_literal(answer, "not here")
            else:
                reply = message.new_method_reply()
                reply.set_body(answer)
            GLib.idle_add(lambda: conn.send_message(reply, Gio.DBusSendMessageFlags.NONE)
                          and False)

        self.client(address, on_call).call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", GLib.Variant("(su)", (name, 4)), None, Gio.DBusCallFlags.NONE, 5000,
            None)

    def monitor(self, address, interface):
        """Says "saw INTERFACE.MEMBER" for every call of `interface` on the
        bus at `address`, whoever it is for. A monitor may send nothing, not
        even an error, so GDBus must not answer these calls."""
        def on_call(conn, message):
            if message.get_interface() == interface:
                say("saw %s.%s" % (interface, message.get_member()))

        self.client(address, on_call).call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
            "BecomeMonitor",
            GLib.Variant("(asu)", (["type='method_call',interface='%s'" % interface], 0)), None,
            Gio.DBusCallFlags.NONE, 5000, None)


INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"


def status(value):
    """A property's answer: on, off, or an error as a desktop gives for a
    property it no longer has."""
    if isinstance(value, str):
        return value
    return GLib.Variant("(v)", (GLib.Variant("b", value),))


def accessibility(stack, session, a11y_address, enabled=True, reader=True):
    """org.a11y.Bus with the given status, which gives `a11y_address`."""
    stack.service(session, A11Y, {"IsEnabled": status(enabled),
                                  "ScreenReaderEnabled": status(reader),
                                  "GetAddress": GLib.Variant("(s)", (a11y_address,))})


def registry(stack, a11y_bus):
    """A registry that takes the program in, as the desktop's does, and
    refuses everything else at once so that nothing waits on it."""
    def embedded(conn):
        root = (conn.get_unique_name(), "/org/a11y/atspi/accessible/root")
        return GLib.Variant("((so))", (root,))
    stack.service(a11y_bus, REGISTRY, {"Embed": embedded},
                  others="org.freedesktop.DBus.Error.UnknownMethod")


def a11y_with_registry(stack, session, enabled=True, reader=True):
    """A working accessibility bus with a registry, given by org.a11y.Bus."""
    a11y_bus = stack.bus()
    registry(stack, a11y_bus)
    accessibility(stack, session, a11y_bus, enabled, reader)
    return a11y_bus


def build(case, stack):
    if case == "silent-session":
        return {"DBUS_SESSION_BUS_ADDRESS": stack.socket(answer_auth=False)}
    if case == "mute-session":
        return {"DBUS_SESSION_BUS_ADDRESS": stack.socket(answer_auth=True)}
    session = stack.bus()
    env = {"DBUS_SESSION_BUS_ADDRESS": session}
    # STANDIN_OFF=1 turns the status off, to see a case's start without it.
    on = os.environ.get("STANDIN_OFF") is None
    if case == "session":
        pass
    elif case == "silent-a11y-socket":
        accessibility(stack, session, stack.socket(answer_auth=False), on, on)
    elif case == "mute-a11y-socket":
        accessibility(stack, session, stack.socket(answer_auth=True), on, on)
    elif case == "silent-status":
        stack.service(session, A11Y, {})
    elif case == "silent-registry":
        a11y_bus = stack.bus()
        stack.service(a11y_bus, REGISTRY, {})
        accessibility(stack, session, a11y_bus, on, on)
    elif case == "silent-portal":
        stack.service(session, PORTAL, {})
    elif case == "status-errors":
        a11y_with_registry(stack, session, INVALID_ARGS, INVALID_ARGS)
    elif case == "reader-gone":
        a11y_with_registry(stack, session, True, INVALID_ARGS)
    elif case in ("enabled-only", "reader-only"):
        a11y_with_registry(stack, session, case == "enabled-only", case == "reader-only")
    elif case in ("enabled-only-silent-a11y", "reader-only-silent-a11y"):
        accessibility(stack, session, stack.socket(answer_auth=False),
                      case.startswith("enabled"), case.startswith("reader"))
    elif case == "no-registry":
        a11y_bus = stack.bus()
        stack.monitor(a11y_bus, "org.a11y.atspi.Socket")
        accessibility(stack, session, a11y_bus)
    elif case == "reader-silent":
        a11y_bus = stack.bus()
        registry(stack, a11y_bus)
        stack.service(session, A11Y, {"IsEnabled": status(False),
                                      "GetAddress": GLib.Variant("(s)", (a11y_bus,))})
    elif case == "address-silent-off":
        stack.service(session, A11Y, {"IsEnabled": status(False),
                                      "ScreenReaderEnabled": status(False)})
    elif case == "two-sessions":
        # The first bus, stalled by "stall-a11y", answers after the second.
        stack.stalled = 0
        env["DBUS_SESSION_BUS_ADDRESS"] = session + ";" + stack.bus()
    elif case == "slow-a11y":
        stack.stalled = len(stack.processes)
        a11y_with_registry(stack, session)
    else:
        raise SystemExit("no such case: " + case)
    return env


def serve(stack, env, orders=None):
    """Gives the program's environment, then carries out orders until
    standard input closes; `orders` maps more orders to functions."""
    for k, v in env.items():
        say("%s=%s" % (k, v))
    say("ready")
    loop = GLib.MainLoop()

    def stall():
        p = stack.processes[stack.stalled]
        p.send_signal(signal.SIGSTOP)
        say("stalled a11y")
        GLib.timeout_add(300, lambda: p.send_signal(signal.SIGCONT) and False)

    def freeze():
        if stack.processes:
            stack.processes[0].send_signal(signal.SIGSTOP)
            say("froze session")

    known = {"freeze": freeze, "stall-a11y": stall}
    known.update(orders or {})

    def order(*_):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        what = known.get(line.strip())
        if what is not None:
            what()
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, order)
    loop.run()


def main():
    stack = Stack()
    try:
        serve(stack, build(sys.argv[1], stack))
    finally:
        stack.close()


if __name__ == "__main__":
    main()
