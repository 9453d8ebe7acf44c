"""under_x.py X_SESSION COMMAND...

Runs COMMAND on Qt's X platform, on the private X server and window manager
the end-to-end tests work in (X_SESSION is their binary, which serves one
with --x-session), and ends the session with it. Exits with COMMAND's code."""
import os
import subprocess
import sys


def main():
    session = subprocess.Popen([sys.argv[1], "--x-session"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)
    try:
        # The display's name comes once the window manager frames windows.
        display = session.stdout.readline().strip()
        if not display:
            print("under_x.py: the X session did not start", file=sys.stderr)
            return 1
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.call(sys.argv[2:], env=env)
    finally:
        # Closing its input ends the session, server and window manager.
        session.stdin.close()
        session.wait()


sys.exit(main())
