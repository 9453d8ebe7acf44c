"""Hostile desktop services for one run of the program: a private session
bus, and on it stand-ins that own the accessibility bus's or the portal's
name and stay silent, or sockets that accept and never answer.

    python3 desktop_stand_ins.py CASE

prints NAME=VALUE lines for the program's environment, then "ready", then
"asked WHAT" each time the program reaches a stand-in: "socket" for a
connection, INTERFACE.MEMBER for a call, INTERFACE.PROPERTY for a read. A line "freeze" on its
standard input stops the session bus (SIGSTOP), which says "froze session".
Everything ends, by process id, when its standard input closes.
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

    def service(self, address, name, answers):
        """Owns `name` on the bus at `address` and answers the calls in
        `answers` (member to reply body); every other call to it is dropped."""
        c = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.connections.append(c)

        def filter_(conn, message, incoming, _):
            if not incoming or message.get_message_type() != Gio.DBusMessageType.METHOD_CALL:
                return message
            member = message.get_member()
            asked = message.get_interface() + "." + member
            if member == "Get":
                member = message.get_body().unpack()[1]
                asked = ".".join(message.get_body().unpack())
            say("asked " + asked)
            body = answers.get(member)
            if body is not None:
                reply = message.new_method_reply()
                reply.set_body(body)
                GLib.idle_add(lambda: conn.send_message(reply, Gio.DBusSendMessageFlags.NONE)
                              and False)
            return None

        c.add_filter(filter_, None)
        c.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "RequestName", GLib.Variant("(su)", (name, 4)), None,
                    Gio.DBusCallFlags.NONE, 5000, None)


def enabled():
    return GLib.Variant("(v)", (GLib.Variant("b", os.environ.get("STANDIN_OFF") is None),))


def accessibility(stack, session, a11y_address):
    """org.a11y.Bus that says accessibility is on and gives `a11y_address`."""
    stack.service(session, A11Y, {"IsEnabled": enabled(), "ScreenReaderEnabled": enabled(),
                                  "GetAddress": GLib.Variant("(s)", (a11y_address,))})


def build(case, stack):
    if case == "silent-session":
        return {"DBUS_SESSION_BUS_ADDRESS": stack.socket(answer_auth=False)}
    if case == "mute-session":
        return {"DBUS_SESSION_BUS_ADDRESS": stack.socket(answer_auth=True)}
    session = stack.bus()
    env = {"DBUS_SESSION_BUS_ADDRESS": session}
    if case == "session":
        pass
    elif case == "silent-a11y-socket":
        accessibility(stack, session, stack.socket(answer_auth=False))
    elif case == "mute-a11y-socket":
        accessibility(stack, session, stack.socket(answer_auth=True))
    elif case == "silent-status":
        stack.service(session, A11Y, {})
    elif case == "silent-registry":
        a11y_bus = stack.bus()
        stack.service(a11y_bus, REGISTRY, {})
        accessibility(stack, session, a11y_bus)
    elif case == "silent-portal":
        stack.service(session, PORTAL, {})
    else:
        raise SystemExit("no such case: " + case)
    return env


def main():
    stack = Stack()
    try:
        env = build(sys.argv[1], stack)
        for k, v in env.items():
            say("%s=%s" % (k, v))
        say("ready")
        loop = GLib.MainLoop()

        def order(*_):
            line = sys.stdin.readline()
            if not line:
                loop.quit()
                return False
            if line.strip() == "freeze" and stack.processes:
                stack.processes[0].send_signal(signal.SIGSTOP)
                say("froze session")
            return True

        GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, order)
        loop.run()
    finally:
        stack.close()


if __name__ == "__main__":
    main()
