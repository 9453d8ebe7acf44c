"""A peer that speaks D-Bus wrongly, one way per case, in place of one of a
desktop's buses for one run of the program.

    python3 hostile_peer.py CASE PLACE [then-working]

PLACE is where the peer's address goes: "session" (DBUS_SESSION_BUS_ADDRESS),
"atspi" (AT_SPI_BUS_ADDRESS) or "get-address" (the answer to GetAddress of an
org.a11y.Bus that says accessibility is on, on a private session bus). With
"then-working" a working bus follows the peer in the same address list: on
the session side one whose org.a11y.Bus says accessibility is off, so that
Qt reads the status there itself; on the accessibility side one with a
registry that takes the program in, watched for each connection's Hello
("saw org.freedesktop.DBus.Hello").

It prints what desktop_stand_ins.py prints ("asked socket" for each
connection to the peer), and before "ready" "baseline NAME=VALUE" lines: the
environment of a start to compare with, the same surroundings without the
peer. The order "look" is answered "looked", after "asked command" if the
command of a unixexec: entry ran.

Among the cases, past authentication and Hello answered as a bus answers
them: "malformed-flood" has eight writers send messages of no type, each
whole, as fast as they can; "flood-one-writer" has one send signals;
"descriptors-on-every-message" sends signals with a descriptor each;
"deep-variant-reply" answers every call with a variant 10000 deep;
"huge-answer" answers the next call with a byte array of 127 MiB. Before
them, "data-step" asks for a DATA step whatever the client offered, then
answers the look's calls as a working bus.

"many-entries-16mb" and "many-entries-127mb" are no socket but the answer
of GetAddress (place "get-address" only): that many bytes of entries where
nothing listens. "silent-for-qt" (place "session" only) is a session bus on
which the look finds accessibility on and a working accessibility bus
given, and which answers its later connections, Qt's, nothing but Hello; it
says "asked INTERFACE.MEMBER from N" for each call on its N-th connection,
a property's Get also as "asked INTERFACE.PROPERTY from N", and its
baseline is a working session bus giving the same accessibility bus.
"""

import itertools
import os
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

import desktop_stand_ins as stand_ins
from desktop_stand_ins import say

NO_BUS = "unix:path=/dev/null/no-bus"
GUID = b"0123456789abcdef0123456789abcdef"
OK = b"OK " + GUID + b"\r\n"
INVALID, METHOD_RETURN, SIGNAL = 0, 2, 4
NO_REPLY = 1  # a flag: no reply wanted

# Header fields: code, type.
PATH, INTERFACE, MEMBER, REPLY_SERIAL, SENDER, SIGNATURE, UNIX_FDS = (
    (1, b"o"), (2, b"s"), (3, b"s"), (5, b"u"), (7, b"s"), (8, b"g"), (9, b"u"))

PROPERTIES = b"org.freedesktop.DBus.Properties"
STATUS = b"org.a11y.Status"


class Out:
    """Marshals values as D-Bus does, offsets counted from the message's
    start."""

    def __init__(self, big=False):
        self.data = bytearray()
        self.order = ">" if big else "<"

    def align(self, n):
        self.data += b"\0" * (-len(self.data) % n)

    def u8(self, v):
        self.data.append(v)

    def u32(self, v):
        self.align(4)
        self.data += struct.pack(self.order + "I", v)

    def string(self, s, end=b"\0"):
        self.u32(len(s))
        self.data += s + end

    def signature(self, s):
        self.u8(len(s))
        self.data += s + b"\0"

    def value(self, type_, v, end=b"\0"):
        if type_ == b"u":
            self.u32(v)
        elif type_ == b"g":
            self.signature(v)
        else:
            self.string(v, end)

    def nested_variants(self, depth):
        """A variant holding a variant, `depth` deep, holding a u."""
        for _ in range(depth):
            self.signature(b"v")
        self.signature(b"u")
        self.u32(7)


def message(type_, serial, fields, body=b"", endian=b"l", version=1, body_length=None,
            fields_length=None, field_end=b"\0", extra_field=None):
    """One message; `fields` a list of (field, value); `extra_field` a
    function that writes one more field into the header."""
    big = endian == b"B"
    head = Out(big)
    head.data += endian + bytes([type_, NO_REPLY, version])
    head.u32(len(body) if body_length is None else body_length)
    head.u32(serial)
    # The field array starts at offset 16, a multiple of 8, so alignment
    # within it is alignment within the message.
    array = Out(big)
    for (code, type_of), v in fields:
        array.align(8)
        array.u8(code)
        array.signature(type_of)
        array.value(type_of, v, field_end)
    if extra_field is not None:
        array.align(8)
        extra_field(array)
    head.u32(len(array.data) if fields_length is None else fields_length)
    head.data += array.data
    head.align(8)
    return bytes(head.data) + body


def strings(body, order, count):
    """The first `count` strings of a body of strings; IndexError for one
    that runs past the body's end."""
    found, at = [], 0
    for _ in range(count):
        at += -at % 4
        (n,) = struct.unpack_from(order + "I", body, at)
        if at + 4 + n >= len(body):
            raise IndexError("a string past the end of the body")
        found.append(body[at + 4:at + 4 + n])
        at += 5 + n
    return tuple(found)


def body_of(type_, v, end=b"\0"):
    out = Out()
    out.value(type_, v, end)
    return bytes(out.data)


def reply(serial, signature=b"", body=b"", **how):
    fields = [(REPLY_SERIAL, serial), (SENDER, b"org.freedesktop.DBus")]
    if signature:
        fields.append((SIGNATURE, signature))
    return message(METHOD_RETURN, serial + 1000, fields, body, **how)


def hello_reply(serial, **how):
    return reply(serial, b"s", body_of(b"s", b":1.1"), **how)


def signal_message(serial, fields=()):
    return message(SIGNAL, serial, [(PATH, b"/a"), (INTERFACE, b"a.b"), (MEMBER, b"C")]
                   + list(fields))


def answer(serial, member):
    """The answer a bus gives to a call the check needs answered before it
    takes the bus: Hello, NameHasOwner, a Ping; none to others."""
    if member == b"Hello":
        return hello_reply(serial)
    if member == b"NameHasOwner":
        return reply(serial, b"b", struct.pack("<I", 0))
    if member == b"Ping":
        return reply(serial)
    return b""


class Conversation:
    """The peer's side of one connection."""

    def __init__(self, sock, writers=(), number=0):
        self.sock = sock
        self.buffer = b""
        self.writers = writers  # control sockets of writer processes
        self.number = number  # which connection to the peer, counted from 1

    def more(self):
        data = self.sock.recv(65536)
        if not data:
            raise EOFError
        self.buffer += data

    def line(self):
        while b"\r\n" not in self.buffer:
            self.more()
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line.lstrip(b"\0")

    def handshake(self, accepted=OK, answer=None, always_data=False):
        """Answers the client's authentication with `accepted`, sent by
        answer(data) where given, until the client says BEGIN. A client
        that names EXTERNAL without its identity is asked for it (DATA),
        and with `always_data` every client is, whatever it offered."""
        answer = answer or self.send
        while True:
            line = self.line()
            if line == b"AUTH EXTERNAL" or (always_data and line.startswith(b"AUTH")):
                self.send(b"DATA\r\n")
            elif line.startswith(b"AUTH") or line.startswith(b"DATA"):
                answer(accepted)
            elif line == b"NEGOTIATE_UNIX_FD":
                self.send(b"AGREE_UNIX_FD\r\n")
            elif line == b"BEGIN":
                return
            else:
                self.send(b"ERROR\r\n")

    def message(self):
        """The next whole message from the client: its serial, its header's
        string fields (code to value), its body, and the byte order to read
        that in."""
        while len(self.buffer) < 16:
            self.more()
        order = ">" if self.buffer[0:1] == b"B" else "<"
        body_length, serial, fields_length = struct.unpack(order + "III", self.buffer[4:16])
        body_at = 16 + fields_length + (-(16 + fields_length) % 8)
        total = body_at + body_length
        while len(self.buffer) < total:
            self.more()
        head, body = self.buffer[:16 + fields_length], self.buffer[body_at:total]
        self.buffer = self.buffer[total:]
        fields, at = {}, 16
        while at < len(head):
            at += -at % 8
            code, length = head[at], head[at + 1]
            type_ = head[at + 2:at + 2 + length]
            at += 3 + length
            if type_ in (b"s", b"o"):
                at += -at % 4
                (n,) = struct.unpack(order + "I", head[at:at + 4])
                fields[code] = head[at + 4:at + 4 + n]
                at += 5 + n
            elif type_ == b"g":
                at += 2 + head[at]
            else:
                at += -at % 4 + 4
        return serial, fields, body, order

    def call(self):
        """The next whole message from the client: its serial and member."""
        serial, fields, _, _ = self.message()
        return serial, fields.get(MEMBER[0], b"")

    def asked(self):
        """The next call: its serial, interface and member, and for a
        property's Get the interface and property it reads (else ())."""
        serial, fields, body, order = self.message()
        interface, member = fields.get(INTERFACE[0], b""), fields.get(MEMBER[0], b"")
        read = ()
        if interface == PROPERTIES and member == b"Get":
            read = strings(body, order, 2)
        return serial, interface, member, read

    def first_call(self):
        """The client's Hello, after authentication."""
        self.handshake()
        return self.call()[0]

    def greet(self):
        """Authentication and Hello answered as a bus answers them, so that
        what follows reaches a client that counts the bus as working."""
        self.send(hello_reply(self.first_call()))

    def send(self, data, fds=()):
        if fds:
            self.sock.sendmsg([data], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                        struct.pack("%di" % len(fds), *fds))])
        else:
            self.sock.sendall(data)

    def hold(self):
        """Reads and drops whatever comes until the client goes."""
        while True:
            self.buffer = b""
            self.more()

    def trickle(self, data, seconds):
        """Sends `data` a byte at a time over `seconds`."""
        step = seconds / max(len(data), 1)
        start = time.monotonic()
        for i in range(len(data)):
            self.send(data[i:i + 1])
            time.sleep(max(0.0, start + (i + 1) * step - time.monotonic()))

    def flood(self, block):
        """Has the writers send `block`, whole messages, as fast as they can
        until the client goes."""
        for control in self.writers:
            socket.send_fds(control, [block], [self.sock.fileno()])
        self.hold()


# A writer process: it takes a connection and a block of messages from the
# peer, and writes the block to the connection until that goes. A block
# under a page goes into the socket in one piece, so that writers never
# split one another's messages.
WRITER = """
import os, socket, sys
control = socket.socket(fileno=int(sys.argv[1]))
block, fds, _, _ = socket.recv_fds(control, 65536, 1)
try:
    while fds:
        os.write(fds[0], block)
except OSError:
    pass
"""


def blocks_of(make, size=4000):
    """Whole messages made by make(i), as many as fit in `size` bytes."""
    block, i = b"", 0
    while True:
        m = make(i)
        if len(block) + len(m) > size:
            return block
        block += m
        i += 1


def lying_reply(**how):
    return lambda c: (c.send(hello_reply(c.first_call(), **how)), c.hold())


def wrong_serials(c):
    c.greet()
    for i in range(1000):
        c.send(reply(1000 + i))
    c.hold()


def endless_wrong_serials(c):
    c.greet()
    c.flood(blocks_of(lambda i: reply(1000 + i)))


def flood(c):
    c.greet()
    c.flood(blocks_of(lambda i: signal_message(i + 1)))


def malformed_flood(c):
    """Messages no library takes, each whole and of the right size, so that
    the client drops them one by one and keeps reading rather than ending
    the connection at the first."""
    c.greet()
    c.flood(blocks_of(lambda i: message(INVALID, 0, [])))


def descriptors(c):
    fds = [os.open("/dev/null", os.O_RDONLY) for _ in range(250)]
    try:
        c.handshake(answer=lambda data: c.send(data, fds))
        c.send(hello_reply(c.call()[0]))
        for i in range(20):
            c.send(signal_message(i + 1, [(UNIX_FDS, len(fds))]), fds)
    except OSError:
        pass  # too many descriptors in flight for this user: enough are
    finally:
        for fd in fds:
            os.close(fd)
    c.hold()


def descriptors_on_every_message(c):
    """One descriptor with every signal, for as long as the client takes
    them; the same descriptor each time, so the peer never runs out."""
    fd = os.open("/dev/null", os.O_RDONLY)
    try:
        c.greet()
        for serial in itertools.count(1):
            c.send(signal_message(serial, [(UNIX_FDS, 1)]), [fd])
    except OSError:
        pass  # the client went, or holds as many descriptors as it may
    finally:
        os.close(fd)
    c.hold()


def deep_variant_reply(c):
    c.greet()
    body = variants_body(10000)
    while True:
        c.send(reply(c.call()[0], b"v", body))


def huge_answer(c):
    """A reply just under the largest message there may be, to a client
    that counts the bus as working: 127 MiB of a byte array."""
    payload = bytes(127 * 1024 * 1024)
    c.greet()
    length = struct.pack("<I", len(payload))
    c.send(reply(c.call()[0], b"ay", length, body_length=len(length) + len(payload)))
    c.send(payload)
    c.hold()


def data_step(c):
    """A bus that asks for a DATA step whatever the client offered, and
    once past authentication works."""
    c.handshake(always_data=True)
    while True:
        c.send(answer(*c.call()))


def silent_for_qt(a11y_bus):
    """A session bus on which the program's look finds accessibility on and
    `a11y_bus` given, and which then says nothing to Qt but Hello. The
    look's two connections always come first, before Qt starts."""
    on = Out()
    on.signature(b"b")
    on.u32(1)
    on = bytes(on.data)
    address = body_of(b"s", a11y_bus.encode())

    def working(serial, interface, member, read):
        if member == b"Hello":
            return hello_reply(serial)
        if member == b"NameHasOwner":
            return reply(serial, b"b", struct.pack("<I", 1))
        if read in ((STATUS, b"IsEnabled"), (STATUS, b"ScreenReaderEnabled")):
            return reply(serial, b"v", on)
        if (interface, member) == (b"org.a11y.Bus", b"GetAddress"):
            return reply(serial, b"s", address)
        if member == b"Ping":
            return reply(serial)
        return b""

    def converse(c):
        c.handshake()
        while True:
            serial, interface, member, read = c.asked()
            # Names as the stand-ins give them, a read also by what it reads.
            for name in [interface + b"." + member] + ([b".".join(read)] if read else []):
                say("asked %s from %d" % (name.decode("ascii", "replace"), c.number))
            if c.number <= 2 or member == b"Hello":
                c.send(working(serial, interface, member, read))
    return converse


def trickled(seconds):
    """Authentication and the answers a client needs before it takes the
    bus, each call answered as it comes, a byte at a time, done just past
    `seconds`."""
    needed = len(OK) + len(answer(1, b"Hello")) + len(answer(2, b"NameHasOwner"))
    step = seconds / needed

    def converse(c):
        c.handshake(answer=lambda data: c.trickle(data, len(data) * step))
        while True:
            data = answer(*c.call())
            c.trickle(data, len(data) * step)
    return converse


def endless_trickle(c):
    c.greet()
    block = blocks_of(lambda i: signal_message(i + 1))
    while True:
        c.trickle(block, len(block) * 0.005)


def endless_auth_line(c):
    c.line()
    chunk = b"A" * 65536
    while True:
        c.send(chunk)


def rejected(c):
    while True:
        c.line()
        c.send(b"REJECTED EXTERNAL\r\n")


def after_auth(accepted):
    return lambda c: (c.handshake(accepted), c.hold())


CONVERSATIONS = {
    "body-length-lies": lying_reply(body_length=4096),
    "body-length-all-ones": lying_reply(body_length=0xFFFFFFFF),
    "fields-length-lies": lying_reply(fields_length=4096),
    "fields-length-all-ones": lying_reply(fields_length=0xFFFFFFFF),
    "string-length-lies": lambda c: (c.send(reply(c.first_call(), b"s",
                                                  struct.pack("<I", 0xFFFFFF00) + b":1.1\0"
                                                  )), c.hold()),
    "array-length-all-ones": lambda c: (c.send(reply(c.first_call(), b"as",
                                                     struct.pack("<I", 0xFFFFFFFF))), c.hold()),
    "wrong-endianness": lying_reply(endian=b"X"),
    "wrong-version": lying_reply(version=2),
    "unterminated-string": lambda c: (c.send(reply(c.first_call(), b"s",
                                                   body_of(b"s", b":1.1", b"x"))), c.hold()),
    "unterminated-header-string": lying_reply(field_end=b"x"),
    "deep-variant-body": lambda c: (c.send(reply(c.first_call(), b"v",
                                                 variants_body(10000))), c.hold()),
    "deep-variant-header-field": lying_reply(
        extra_field=lambda a: (a.u8(200), a.signature(b"v"), a.nested_variants(10000))),
    "endless-auth-line": endless_auth_line,
    "rejected": rejected,
    "bad-guid": after_auth(b"OK not-a-guid-at-all\r\n"),
    "unasked-agree-unix-fd": after_auth(OK + b"AGREE_UNIX_FD\r\n"),
    "wrong-serials": wrong_serials,
    "endless-wrong-serials": endless_wrong_serials,
    "flood": flood,
    "flood-one-writer": flood,
    "malformed-flood": malformed_flood,
    "descriptors": descriptors,
    "descriptors-on-every-message": descriptors_on_every_message,
    "deep-variant-reply": deep_variant_reply,
    "huge-answer": huge_answer,
    "data-step": data_step,
    "endless-trickle": endless_trickle,
    "silent": lambda c: c.hold(),
    "drop": lambda c: None,
}


# How many writer processes a case's flood has.
WRITERS = {"flood": 8, "endless-wrong-serials": 8, "malformed-flood": 8, "flood-one-writer": 1}

# The lists of entries where nothing listens, given by GetAddress: how long
# each is at least.
LISTS = {"many-entries-16mb": 16 * 1024 * 1024, "many-entries-127mb": 127 * 1024 * 1024}


def variants_body(depth):
    out = Out()
    out.nested_variants(depth - 1)
    # The body's own signature is the outermost "v".
    return bytes(out.data)


class Peer:
    def __init__(self, stack, case, place):
        self.stack = stack
        self.case = case
        self.place = place
        self.marker = os.path.join(stack.folder.name, "command-ran")
        # Processes, not threads, so that the writers run side by side.
        self.writers = []
        for _ in range(WRITERS.get(case, 0)):
            mine, theirs = socket.socketpair()
            stack.processes.append(subprocess.Popen(
                [sys.executable, "-c", WRITER, str(theirs.fileno())],
                pass_fds=[theirs.fileno()]))
            theirs.close()
            stack.sockets.append(mine)
            self.writers.append(mine)

    def serve(self, listener, converse):
        def accept():
            # Counted here, in the order connections come, not as their
            # threads happen to start.
            for number in itertools.count(1):
                try:
                    c, _ = listener.accept()
                except OSError:
                    return
                self.stack.sockets.append(c)
                say("asked socket")
                threading.Thread(target=talk, args=(c, number), daemon=True).start()

        def talk(c, number):
            try:
                converse(Conversation(c, self.writers, number))
            except (OSError, EOFError, struct.error, IndexError):
                pass
            finally:
                c.close()

        threading.Thread(target=accept, daemon=True).start()

    def unix(self, backlog=16):
        name = "veltrano-hostile-%d-%d" % (os.getpid(), len(self.stack.sockets))
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind("\0" + name)
        s.listen(backlog)
        self.stack.sockets.append(s)
        return s, "unix:abstract=" + name

    def tcp(self, backlog=16):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind(("127.0.0.1", 0))
        s.listen(backlog)
        self.stack.sockets.append(s)
        return s, "tcp:host=127.0.0.1,port=%d,family=ipv4" % s.getsockname()[1]

    def fill(self, listener, family):
        """Connects until the listener's backlog is full, so that the next
        connection is refused (unix) or never completes (tcp)."""
        for _ in range(64):
            c = socket.socket(family, socket.SOCK_STREAM)
            self.stack.sockets.append(c)
            if family == socket.AF_UNIX:
                c.setblocking(False)
                try:
                    c.connect(listener.getsockname())
                except BlockingIOError:
                    return
            else:
                c.settimeout(0.3)
                try:
                    c.connect(listener.getsockname())
                except socket.timeout:
                    return
        raise SystemExit("the backlog never filled")

    def address(self):
        if self.case in LISTS:
            if self.place != "get-address":
                raise SystemExit(self.case + " is an answer of GetAddress: place get-address")
            return nobody_list(LISTS[self.case])
        if self.case == "silent-for-qt" and self.place != "session":
            raise SystemExit("silent-for-qt is a session bus: place session")
        if self.case == "unixexec":
            script = "echo $$ > %s; exec sleep 60" % self.marker
            return "unixexec:path=/bin/sh,argv1=-c,argv2=" + escaped(script)
        if self.case == "unix-full-backlog":
            s, address = self.unix(backlog=0)
            self.fill(s, socket.AF_UNIX)
            return address
        if self.case == "tcp-full-backlog":
            s, address = self.tcp(backlog=0)
            self.fill(s, socket.AF_INET)
            return address
        if self.case == "tcp-unresolvable":
            # A name only a resolver can answer for; the test gives the
            # program a resolver that never does.
            return "tcp:host=veltrano-unresolvable.test,port=1"
        if self.case.startswith("tcp-"):
            s, address = self.tcp()
            self.serve(s, CONVERSATIONS[self.case[4:]])
            return address
        s, address = self.unix()
        # Past the check's deadline: 200 ms on the session side, and at most
        # 700 ms on the accessibility side.
        seconds = 0.3 if self.place == "session" else 0.9
        if self.case == "trickle":
            self.serve(s, trickled(seconds))
        elif self.case == "silent-for-qt":
            self.a11y_bus = self.stack.bus()
            stand_ins.registry(self.stack, self.a11y_bus)
            self.serve(s, silent_for_qt(self.a11y_bus))
        else:
            self.serve(s, CONVERSATIONS[self.case])
        return address

    def look(self):
        if os.path.exists(self.marker):
            say("asked command")
            with open(self.marker) as f:
                try:
                    os.kill(int(f.read().strip()), signal.SIGKILL)
                except (ValueError, ProcessLookupError):
                    pass
        say("looked")


def nobody_list(size):
    """Entries where nothing listens, so that each is refused at once,
    joined until the list is at least `size` bytes long."""
    prefix = "unix:abstract=veltrano-nobody-%d-" % os.getpid()

    def entries():
        length = -1  # no ";" before the first
        for n in itertools.count():
            if length >= size:
                return
            entry = prefix + str(n)
            length += 1 + len(entry)
            yield entry
    return ";".join(entries())


def escaped(value):
    """A D-Bus address value: bytes outside the optionally escaped set as %XX."""
    keep = set(b"-_/.\\*" b"0123456789" b"abcdefghijklmnopqrstuvwxyz"
               b"ABCDEFGHIJKLMNOPQRSTUVWXYZ")
    return "".join(chr(b) if b in keep else "%%%02x" % b for b in value.encode())


def surroundings(stack, peer, then_working):
    """The environment with the peer, and the one to compare with."""
    hostile = peer.address()
    if peer.case == "silent-for-qt":
        if then_working:
            raise SystemExit("silent-for-qt is the only session bus listed")
        compared = stack.bus()
        stand_ins.accessibility(stack, compared, peer.a11y_bus)
        return {"DBUS_SESSION_BUS_ADDRESS": hostile}, {"DBUS_SESSION_BUS_ADDRESS": compared}
    if peer.place == "session":
        if not then_working:
            return {"DBUS_SESSION_BUS_ADDRESS": hostile}, {}
        session = stack.bus()
        stand_ins.accessibility(stack, session, NO_BUS, False, False)
        return ({"DBUS_SESSION_BUS_ADDRESS": hostile + ";" + session},
                {"DBUS_SESSION_BUS_ADDRESS": session})
    a11y_bus = None
    if then_working:
        a11y_bus = stack.bus()
        stand_ins.registry(stack, a11y_bus)
        stack.monitor(a11y_bus, "org.freedesktop.DBus")
    listed = hostile + (";" + a11y_bus if a11y_bus else "")
    if peer.place == "atspi":
        env = {"DBUS_SESSION_BUS_ADDRESS": NO_BUS, "AT_SPI_BUS_ADDRESS": listed}
        return env, ({"DBUS_SESSION_BUS_ADDRESS": NO_BUS, "AT_SPI_BUS_ADDRESS": a11y_bus}
                     if a11y_bus else {})
    session, compared = stack.bus(), stack.bus()
    stand_ins.accessibility(stack, session, listed)
    stand_ins.accessibility(stack, compared, a11y_bus or NO_BUS)
    if not a11y_bus:
        return {"DBUS_SESSION_BUS_ADDRESS": session}, {"DBUS_SESSION_BUS_ADDRESS": compared}
    # The program hands Qt the working entry alone, as if it had been given
    # outright.
    return ({"DBUS_SESSION_BUS_ADDRESS": session},
            {"DBUS_SESSION_BUS_ADDRESS": compared, "AT_SPI_BUS_ADDRESS": a11y_bus})


def main():
    case, place = sys.argv[1], sys.argv[2]
    then_working = sys.argv[3:] == ["then-working"]
    if place not in ("session", "atspi", "get-address"):
        raise SystemExit("no such place: " + place)
    stack = stand_ins.Stack()
    peer = Peer(stack, case, place)
    try:
        env, baseline = surroundings(stack, peer, then_working)
        for k, v in baseline.items():
            say("baseline %s=%s" % (k, v))
        stand_ins.serve(stack, env, {"look": peer.look})
    finally:
        if os.path.exists(peer.marker):
            peer.look()
        stack.close()


if __name__ == "__main__":
    main()
