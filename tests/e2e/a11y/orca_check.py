"""What Orca says, unprompted, as the real program's windows appear: the
notice, the main window, the keyboard route through the selectors and a
list to a species page and back, a page opened from its picture, the About
box and the untitled list. Debian's Orca, started by its own launcher,
speaks through speech-dispatcher and espeak-ng into a null audio sink, on
a private session and accessibility bus, with a private home.

    python3 orca_check.py [--quote]

checks that at each step Orca says exactly what is expected, in order;
with --quote it also prints every line spoken at each step. The program is
the one in $VELTRANO_BINARY.
"""

import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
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


class Said:
    """One utterance as expected, exactly, but for Orca's role words, which
    differ between its releases: Orca 43 says "OK push button." where 48
    says "OK button."; 43 ends a window's name and role said alone with a
    full stop ("Cichlids dialog.") where 48 does not ("Cichlids dialog");
    and 43 names the main window "Veltrano DR-2 frame." whenever it comes
    back, where 48 leaves the role out after the first time."""

    def __init__(self, text, pattern):
        self.text = text
        self.pattern = re.compile(pattern)

    def matches(self, utterance):
        return self.pattern.fullmatch(utterance) is not None

    def __repr__(self):
        return repr(self.text)


def button(name):
    return Said(f"{name} button.", re.escape(name) + r" (?:push )?button\.")


def window(name, role, text=None, again=False):
    if again:
        return Said(f"{name} [{role}]", re.escape(name) + f"(?: {re.escape(role)}\\.?)?")
    if text is None:
        return Said(f"{name} {role}", re.escape(f"{name} {role}") + r"\.?")
    return Said(f"{name} {role} {text}", re.escape(f"{name} {role} {text}"))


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

    def until(self, last, timeout=20):
        """What was said since the last call, key echoes left out, once
        `last` has been said (or on time-out)."""
        def new():
            lines = [t for t in self.said()[self.seen:] if t.lower() not in ECHOED_KEYS]
            return lines if any(last.matches(t) for t in lines) else None
        lines = wait_for(new, timeout, step=0.05)
        if lines is None:
            lines = [t for t in self.said()[self.seen:] if t.lower() not in ECHOED_KEYS]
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
    binary = os.environ["VELTRANO_BINARY"]
    failures = []
    steps = []
    log = open(os.path.join(root, "program.log"), "w+")
    try:
        with Session(binary, env=private_home(root)) as s:
            speech = Speech()
            s.spawn(["orca", "--debug-file", speech.path],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not speech.until(Said("Screen reader on.", r"Screen reader on\.?"), timeout=60):
                failures.append("Orca did not start")
                return failures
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

            medium = "Medium Sized Cichlids (A-M)"
            eartheater = "Eartheater (Geophagus jurupari)"
            oscar = "Oscar (Astronotus ocellatus)"
            home_again = [window(MAIN, "frame", again=True), button("Cichlids")]
            # Each step, once the one before has been said in full.
            for name, act, expected in [
                    ("notice", lambda: s.start_program(stdout=log, stderr=log),
                     [window("Disclaimer", "dialog", NOTICE)]),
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
                     [window(medium, "dialog", CLICK), button("Eartheater")]),
                    ("to the list's way back", tab, [button("Previous Menu")]),
                    ("back to the sizes", back("Size of Cichlid"),
                     [window("Size of Cichlid", "dialog"), button("Medium")]),
                    ("next size", tab, [button("Large")]),
                    ("to the sizes' way back", tab, [button("Previous Menu")]),
                    ("back to the cichlids", back("Cichlids"),
                     [window("Cichlids", "dialog"), button("South American")]),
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
                act()
                said = speech.until(expected[-1])
                steps.append((name, said))
                if len(said) != len(expected) or not all(
                        e.matches(t) for e, t in zip(expected, said)):
                    failures.append(f"{name}: expected {expected}, said {said}")
    finally:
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
            timeout=300)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    # As the namespace's first process the session bus tool takes in every
    # orphan there, and says so.
    print("".join(line for line in output.splitlines(keepends=True)
                  if "ignoring unknown child process" not in line), end="")
    if code is None:
        print("FAIL the check did not end in 300 s")
    return 1 if code != 0 else 0


if __name__ == "__main__":
    sys.exit(main())
