"""What Orca says, unprompted, as the real program's windows appear: the
notice, the main window, the keyboard route through the selectors and a
list to a species page and back, a page opened from its picture, the About
box and the untitled list. Orca 43 speaks through speech-dispatcher and
espeak-ng into a null audio sink, on a private accessibility bus, with a
private home.

    dbus-run-session -- python3 orca_check.py [--quote]

checks that each window's own text is spoken; with --quote it also prints
every line spoken at each step. The program is the one in $VELTRANO_BINARY.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from session import Session, do_action, find, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = "Veltrano DR-2"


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


def stop_speech_server(root):
    """speech-dispatcher detaches itself from whatever spawned it; its pid
    file in the private runtime directory names this run's server."""
    try:
        with open(os.path.join(root, "run", "speech-dispatcher", "pid",
                               "speech-dispatcher.pid")) as f:
            os.kill(int(f.read().split()[0]), signal.SIGTERM)
    except (OSError, ValueError, IndexError):
        pass


class Speech:
    def __init__(self, path):
        self.path = path
        self.seen = 0

    def lines(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                return [l.rstrip("\n") for l in f]
        except FileNotFoundError:
            return []

    def until(self, *words, timeout=20):
        """The lines spoken since the last call, once one of them holds
        every word (or on time-out)."""
        def said():
            new = self.lines()[self.seen:]
            return new if any(all(w in l for w in words) for l in new) else None
        new = wait_for(said, timeout, step=0.05) or self.lines()[self.seen:]
        self.seen += len(new)
        return new


def main():
    quote = "--quote" in sys.argv
    binary = os.environ["VELTRANO_BINARY"]
    root = tempfile.mkdtemp(prefix="veltrano-orca-")
    failures = []
    steps = []
    try:
        with Session(binary, env=private_home(root)) as s:
            speech = Speech(os.path.join(root, "speech.log"))
            s.spawn([sys.executable, "-W", "ignore", os.path.join(HERE, "orca_run.py"),
                      speech.path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            started = speech.until("Screen reader on", timeout=30)

            def step(name, words, lines):
                steps.append((name, lines))
                spoken = " ".join(lines)
                missing = [w for w in words if w not in spoken]
                if missing:
                    failures.append(f"{name}: {missing} not spoken")

            if not started:
                failures.append("Orca did not start")
                return 1
            s.start_program()
            step("notice", ["Disclaimer", "dialog", "This is the second demo release"],
                 speech.until("This is the second demo release"))
            s.close_window("Disclaimer")
            s.wait_for_active(MAIN)
            step("Form1", [MAIN, "Cichlids"], speech.until("Cichlids"))
            main_window = s.window(MAIN)

            # The keyboard route to the Eartheater page, each key sent once
            # Orca has spoken what the one before led to.
            for key, name, words, last in [
                    ("space", "cichlid selector", ["Cichlids dialog"], "South American"),
                    ("Return", "size selector", ["Size of Cichlid dialog"], "Small"),
                    ("Tab", None, [], "Medium"),
                    ("Return", "medium list", ["Medium Sized Cichlids (A-M) dialog"],
                     "Eartheater push button"),
                    ("space", "species page by keyboard",
                     ["Eartheater (Geophagus jurupari) dialog", "SIZE:", "FOODS:"],
                     "Previous Menu")]:
                s.key(key)
                lines = speech.until(last)
                if name:
                    step(name, words, lines)
            for keys, window in [(["space"], "Medium Sized Cichlids (A-M)"),
                                 (["Tab", "space"], "Size of Cichlid"),
                                 (["Tab", "Tab", "space"], "Cichlids"),
                                 (["Tab", "Tab", "space"], MAIN)]:
                for k in keys:
                    s.key(k)
                if not s.wait_for_active(window):
                    failures.append(f"back to {window}: not reached")
                speech.until("push button", timeout=5)

            do_action(find(main_window, "Albino oscar", "image"), "Press")
            step("species page", ["Oscar (Astronotus ocellatus)", "dialog", "SIZE:"],
                 speech.until("Previous Menu"))
            s.key("space")
            s.wait_for_active(MAIN)
            speech.until("Cichlids", timeout=5)

            do_action(find(main_window, "ABOUT", "push button"), "Press")
            step("About box", ["About...", "dialog"], speech.until("OK"))
            s.key("space")
            s.wait_for_active(MAIN)
            speech.until("Cichlids", timeout=5)

            item = find(main_window, "View", "menu item")
            for name in ["Cichlids", "South American", "Large", "N-Z"]:
                item = find(item, name, "menu item")
            do_action(item, "Press")
            step("untitled list", ["Large Sized Cichlids (N-Z)", "dialog"],
                 speech.until("push button"))
    finally:
        for name, lines in steps:
            if quote or failures:
                print(f"== {name}")
                for l in lines:
                    print("   " + l)
        for f in failures:
            print("FAIL " + f)
        stop_speech_server(root)
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
