"""What Orca says, unprompted, as the real program's windows appear: the
notice, the main window, the keyboard route through the selectors and a
list to a species page and back, a page opened from its picture, the About
box and the untitled list. Debian's Orca, started by its own launcher,
speaks through speech-dispatcher and espeak-ng into a null audio sink, on
a private session and accessibility bus, with a private home.

    python3 orca_check.py [--quote]

checks that at each step Orca says exactly what is expected, in order, in
the words of the Orca release installed (`orca --version`) with the role
names of the accessibility library installed; with --quote it also prints
every line spoken at each step. A step whose words go wrong ends once Orca
falls quiet, and the whole check within its own bound, printing what was
said instead. The program is the one in $VELTRANO_BINARY.
"""

import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from session import Atspi, Session, do_action, find, run_isolated, wait_for  # noqa: E402

MAIN = "Veltrano DR-2"
CLICK = "Click on the common name of the fish species you would like information on."
NOTICE = ("This is the second demo release of Veltrano. I felt that the first demo was a cheap "
          "showing of what this software will be like. THE ONLY INFO AVAILABLE IN THIS DEMO IS "
          "THAT OF THE FISH PICTURED ON THE OPENING SCREEN. You can use the menus to get to "
          "them though!!!")
ABOUT = ("Ordering information comes with the full release. For enquiries, write to: Veltrano "
         "Fish Guides, 14 Millpond Lane, Brookhaven, NW 00000.")
EARTHEATER = (
    'Geophagus jurupari "Eartheater" SIZE: 18 cm. approx 7 inches FOODS: Flakes, Tetra Bits '
    "(TM), Shrimp Pellets TEMPERAMENT: Peaceful and Territorial OTHER COMMON NAMES: Demon Fish "
    "SEXUAL DIFFERENCES: Male has more slender body. OTHER SCIENTIFIC NAMES: Satanoperca "
    "jurupari, Geophagus leucostictus, Satanoperca macrolepis WATER TEMP: 74-80 Fahr. HABITAT: "
    "Brazil and Guyana INTERESTING FACTS: The eartheater takes its name from its habit of "
    "sifting mouthfuls of sand from the bottom of rivers and tanks, filtering out food and "
    "spitting the rest through its gills. Its digging uproots all but the sturdiest plants. It "
    "is a handsome fish with long flowing fins and a spotted, perch-like face. Keep it in a "
    "group of three or more.")
OSCAR = (
    "SIZE: 31 cm. or 12 inches Astronatus ocellatus Oscar FOODS: Live feeder fish, pellets, "
    "frozen foods TEMPERAMENT: Territorial and aggressive OTHER COMMON NAMES: ??? SEXUAL "
    "DIFFERENCES: During spawning, the genital papilla is evident on the female OTHER "
    "SCIENTIFIC NAMES: Acara ocellatus, Lobotes ocellatus, Acara crassipinnis WATER TEMP. 72-77 "
    "Fahr. HABITAT: Amazon River, Parana River, Paraguay, Rio Negro INTERESTING FACTS: For all "
    "its size, the oscar is generally peaceful beside some of its relatives among the cichlids, "
    "though it will eat any fish small enough to swallow. It is an intelligent fish that learns "
    "to recognize its owner and can be trained to take food from the hand. Once it is used to "
    "being hand fed, it often rubs gently against its owner's hand. Several varieties are "
    "offered, including Albino, Tiger, Red, Black and Red Tiger.")

# The keys this check presses: Orca echoes each, at a moment of its own
# between what the windows make it say.
ECHOED_KEYS = {"space", "return", "tab"}


# The check's own bound, from its start to its verdict, and the one on the
# whole run around it: well inside the 150 s ctest allows, so that a check
# whose words never come still ends on its own and says what was said.
BOUND = 100
RUN_BOUND = 130
# How long one step waits for its words, and how long Orca must stay quiet
# before a step whose words went wrong is taken as said in full.
STEP_WAIT = 20
QUIET = 1.0


class Said:
    """One utterance as expected, exactly, as a pattern over the ways the
    Orca release at hand may say it."""

    def __init__(self, text, pattern):
        self.text = text
        self.pattern = re.compile(pattern)

    def matches(self, utterance):
        return self.pattern.fullmatch(utterance) is not None

    def __repr__(self):
        return repr(self.text)


class Wording:
    """How one Orca release words a window or a button as it gets the
    focus. The role words are the accessibility library's own names for
    the roles (Atspi.role_get_name: at-spi2-core 2.46 names the push-button
    role "push button", 2.56 on "button"); what differs between Orca
    releases is the full stop after a button or after a window said without
    its text, and when a window's role word is said at all:

    - Orca 43 (Debian 12) says it for every window every time, with a stop:
      "OK push button.", "Cichlids dialog.".
    - Orca 48 (Debian 13) drops the stop after a window: "Cichlids dialog";
      it has been heard to leave the role out of the main window when that
      comes back, and to say it.
    - Orca 51 (testing) drops the stop after a button too ("OK button"), and
      says the role word only for a dialog that appears for the first time
      after another window of the program: not for the program's first
      window, nor for the main window, nor for a dialog that comes back.

    A release newer than the newest known is taken to word things as that
    one does, and the check says so."""

    KNOWN = (43, 48, 51)

    def __init__(self, orca_version):
        major = int(re.search(r"(\d+)\.\d+", orca_version).group(1))
        self.major = major
        self.as_of = max([k for k in self.KNOWN if k <= major] or [self.KNOWN[0]])
        self.button_role = Atspi.role_get_name(Atspi.Role.PUSH_BUTTON)
        self.roles = {"frame": Atspi.role_get_name(Atspi.Role.FRAME),
                      "dialog": Atspi.role_get_name(Atspi.Role.DIALOG)}

    def __str__(self):
        said = f"Orca {self.major}"
        if self.as_of != self.major:
            said += f", taken to word things as Orca {self.as_of} does"
        return said

    def button(self, name):
        stop = "." if self.as_of < 51 else ""
        text = f"{name} {self.button_role}{stop}"
        return Said(text, re.escape(text))

    def role_said(self, role, first, again):
        """True, False, or None where the release may do either."""
        if self.as_of < 48:
            return True
        if self.as_of < 51:
            return None if role == "frame" and again else True
        return role == "dialog" and not first and not again

    def window(self, name, role, text=None, first=False, again=False):
        said = self.role_said(role, first, again)
        role = self.roles[role]
        # As shown in a failure: the role word in brackets where it may be
        # left out.
        shown = name + {True: f" {role}", False: "", None: f" [{role}]"}[said]
        word = {True: re.escape(" " + role), False: "",
                None: f"(?:{re.escape(' ' + role)})?"}[said]
        if text is not None:
            return Said(f"{shown} {text}", re.escape(name) + word + " " + re.escape(text))
        stop = "." if self.as_of < 48 else ""
        return Said(shown + stop, re.escape(name) + word + re.escape(stop))


def orca_version():
    """What `orca --version` says, the first line: "43.1" on Debian 12,
    "Orca version 51.1, AT-SPI2 version: 2.62.1" on testing."""
    r = subprocess.run(["orca", "--version"], capture_output=True, text=True, timeout=60)
    return (r.stdout.strip().splitlines() or [""])[0]


def private_home(root):
    """A home where speech goes to a null sink: speech-dispatcher hangs on
    a machine with no sound device otherwise."""
    home = os.path.join(root, "home")
    config = os.path.join(home, ".config")
    runtime = os.path.join(root, "run")
    os.makedirs(config)
    os.makedirs(runtime, mode=0o700)
    with open(os.path.join(home, ".libao"), "w") as f:
        f.write("default_driver=null\n")
    speechd = os.path.join(config, "speech-dispatcher")
    shutil.copytree("/etc/speech-dispatcher", speechd)
    with open(os.path.join(speechd, "speechd.conf"), "a") as f:
        f.write('\nAudioOutputMethod "libao"\nDefaultModule espeak-ng\n')
    return {"HOME": home, "XDG_CONFIG_HOME": config, "XDG_RUNTIME_DIR": runtime,
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            # The words checked for are Orca's English ones.
            "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "LANGUAGE": "en"}


class Speech:
    """What Orca speaks, from the "SPEECH OUTPUT" lines of its debug output.

    Orca writes its debug file as Python writes any file it opens: through
    a buffer flushed when full, unless the file is a terminal, which gets
    each line as it ends. So the file Orca is given is a pseudo-terminal,
    read here as Orca writes."""

    # 12:34:56.789 - SPEECH OUTPUT: 'what is said' {voice}, the voice
    # optional and its form Orca's own.
    LINE = re.compile(r".*SPEECH OUTPUT: '(.*)'\s*(\{.*\})?")

    def __init__(self):
        self._master, self._slave = pty.openpty()
        # Bytes through unchanged: no echo, no newline translation.
        tty.setraw(self._slave)
        self.path = os.ttyname(self._slave)
        self._lock = threading.Lock()
        self._said = []
        self.seen = 0
        # Orca stops once the terminal is full, so it is read all the time.
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:
                return
            if not chunk:
                return
            *done, pending = (pending + chunk).split(b"\n")
            for raw in done:
                m = self.LINE.fullmatch(raw.decode("utf-8", "replace").rstrip("\r"))
                if m:
                    with self._lock:
                        self._said.append(m.group(1).strip())

    def said(self):
        with self._lock:
            return list(self._said)

    def step(self, expected, deadline):
        """What was said since the last step, key echoes left out: once it
        is `expected` in full, or once it cannot become that and Orca has
        been quiet for a moment, so the rest is seen too, or at the
        deadline."""
        def heard():
            return [t for t in self.said()[self.seen:] if t.lower() not in ECHOED_KEYS]

        def wrong(lines):
            return len(lines) > len(expected) or not all(
                e.matches(t) for e, t in zip(expected, lines))

        def settled():
            lines = heard()
            if not wrong(lines):
                return len(lines) == len(expected)
            # Quiet once nothing new has come for a moment.
            if self._quiet_since is None or len(self.said()) != self._quiet_count:
                self._quiet_since, self._quiet_count = time.monotonic(), len(self.said())
            return time.monotonic() - self._quiet_since >= QUIET

        self._quiet_since, self._quiet_count = None, 0
        wait_for(settled, max(0, deadline - time.monotonic()), step=0.05)
        lines = heard()
        self.seen = len(self.said())
        return lines


def menu_item(main_window, path):
    item = main_window
    for name in path:
        item = find(item, name, Atspi.Role.MENU_ITEM)
        if item is None:
            return None
    return item


def check(root, quote):
    deadline = time.monotonic() + BOUND
    binary = os.environ["VELTRANO_BINARY"]
    failures = []
    steps = []
    wording = Wording(orca_version())
    log = open(os.path.join(root, "program.log"), "w+")
    try:
        with Session(binary, env=private_home(root)) as s:
            speech = Speech()
            s.spawn(["orca", "--debug-file", speech.path],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            started = Said("Screen reader on.", r"Screen reader on\.?")
            if not wait_for(lambda: any(started.matches(t) for t in speech.said()),
                            min(60, deadline - time.monotonic()), step=0.05):
                failures.append(f"{wording} did not start: it said {speech.said()}")
                return failures
            speech.seen = len(speech.said())
            main_window = []

            def past_notice():
                s.close_window("Disclaimer")
                s.wait_for_active(MAIN)
                main_window.append(s.window(MAIN))

            def press(accessible):
                if accessible is None or not do_action(accessible, "Press"):
                    failures.append(f"could not press {accessible and accessible.get_name()}")

            def tab():
                s.key("Tab")

            def back(to):
                def go():
                    s.key("space")
                    if not s.wait_for_active(to):
                        failures.append(f"back to {to}: not reached")
                return go

            window, button = wording.window, wording.button
            medium = "Medium Sized Cichlids (A-M)"
            eartheater = "Eartheater (Geophagus jurupari)"
            oscar = "Oscar (Astronotus ocellatus)"
            home_again = [window(MAIN, "frame", again=True), button("Cichlids")]
            # Each step, once the one before has been said in full.
            for name, act, expected in [
                    ("notice", lambda: s.start_program(stdout=log, stderr=log),
                     [window("Disclaimer", "dialog", NOTICE, first=True)]),
                    ("Form1", past_notice, [window(MAIN, "frame"), button("Cichlids")]),
                    ("cichlid selector", lambda: s.key("space"),
                     [window("Cichlids", "dialog"), button("South American")]),
                    ("size selector", lambda: s.key("Return"),
                     [window("Size of Cichlid", "dialog"), button("Small")]),
                    ("next button", lambda: s.key("Tab"), [button("Medium")]),
                    ("medium list", lambda: s.key("Return"),
                     [window(medium, "dialog", CLICK), button("Eartheater")]),
                    ("species page by keyboard", lambda: s.key("space"),
                     [window(eartheater, "dialog", EARTHEATER), button("Previous Menu")]),
                    ("back to the list", back(medium),
                     [window(medium, "dialog", CLICK, again=True), button("Eartheater")]),
                    ("to the list's way back", tab, [button("Previous Menu")]),
                    ("back to the sizes", back("Size of Cichlid"),
                     [window("Size of Cichlid", "dialog", again=True), button("Medium")]),
                    ("next size", tab, [button("Large")]),
                    ("to the sizes' way back", tab, [button("Previous Menu")]),
                    ("back to the cichlids", back("Cichlids"),
                     [window("Cichlids", "dialog", again=True), button("South American")]),
                    ("next kind", tab, [button("African")]),
                    ("to the cichlids' way back", tab, [button("Previous Menu")]),
                    ("back to Form1", back(MAIN), home_again),
                    ("species page from its picture",
                     lambda: press(find(main_window[0], "Albino oscar", Atspi.Role.IMAGE)),
                     [window(oscar, "dialog", OSCAR), button("Previous Menu")]),
                    ("back from the page", back(MAIN), home_again),
                    ("About box",
                     lambda: press(find(main_window[0], "ABOUT", Atspi.Role.PUSH_BUTTON)),
                     [window("About...", "dialog", ABOUT), button("OK")]),
                    ("back from About", back(MAIN), home_again),
                    ("untitled list",
                     lambda: press(menu_item(main_window[0], ["View", "Cichlids",
                                                               "South American", "Large",
                                                               "N-Z"])),
                     [window("Large Sized Cichlids (N-Z)", "dialog", CLICK),
                      button("No species here yet")]),
            ]:
                if time.monotonic() >= deadline:
                    failures.append(f"{name} and the steps after it: not run, the check's "
                                    f"{BOUND} s were up")
                    break
                act()
                said = speech.step(expected, min(time.monotonic() + STEP_WAIT, deadline))
                steps.append((name, said))
                if len(said) != len(expected) or not all(
                        e.matches(t) for e, t in zip(expected, said)):
                    failures.append(f"{name}: expected {expected}, said {said}")
    finally:
        if quote or failures:
            print(f"== {wording}, role words {wording.roles['frame']!r}, "
                  f"{wording.roles['dialog']!r}, {wording.button_role!r}")
        for name, lines in steps:
            if quote or failures:
                print(f"== {name}")
                for line in lines:
                    print("   " + line)
        if failures:
            log.seek(0)
            print("== the program's output, last lines\n" + "".join(log.readlines()[-20:]))
        log.close()
    return failures


def main():
    """Orca refuses to start while a process called orca runs as this user
    anywhere on the machine (and its --replace would end that one), so the
    check runs in a process namespace of its own, where Orca sees only this
    run's processes. Everything started in it ends with it, speech-dispatcher
    included, which detaches itself from whatever starts it."""
    quote = "--quote" in sys.argv
    if "--inside" in sys.argv:
        failures = check(sys.argv[sys.argv.index("--inside") + 1], quote)
        for f in failures:
            print("FAIL " + f)
        return 1 if failures else 0
    namespace = ["unshare", "--pid", "--fork", "--mount", "--propagation", "unchanged",
                 "--kill-child"]
    if os.geteuid() != 0:
        namespace[1:1] = ["--user", "--map-root-user"]
    # The process list is read from /proc, mounted afresh for the namespace;
    # /proc is made private first so the new one stays inside. (unshare's
    # own --mount-proc would make all of / private, which fails where / is
    # no mount point, as in a chroot.)
    inner = ("mount --make-rprivate /proc && mount -t proc proc /proc && "
             'exec dbus-run-session -- "$@"')
    root = tempfile.mkdtemp(prefix="veltrano-orca-")
    try:
        code, output = run_isolated(
            namespace + ["sh", "-c", inner, "sh", sys.executable, "-W", "ignore",
                         os.path.abspath(__file__), "--inside", root] + sys.argv[1:],
            timeout=RUN_BOUND)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    # As the namespace's first process the session bus tool takes in every
    # orphan there, and says so.
    print("".join(line for line in output.splitlines(keepends=True)
                  if "ignoring unknown child process" not in line), end="")
    if code is None:
        print(f"FAIL the check did not end in {RUN_BOUND} s")
    return 1 if code != 0 else 0


if __name__ == "__main__":
    sys.exit(main())
