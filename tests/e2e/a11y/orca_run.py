"""Debian's Orca, started as its own launcher starts it, with each line it
speaks also written at once to the file given as the only argument (its
debug file is buffered).

The launcher's check for another running Orca is left out: it goes by
process name across the whole machine, and this Orca runs on a private
accessibility bus of its own, beside any other.
"""

import logging
import sys

SPEECH_LOG = sys.argv[1]
sys.argv = sys.argv[:1]


class Lines(logging.Handler):
    def __init__(self, path):
        super().__init__()
        self.out = open(path, "a", buffering=1, encoding="utf-8")

    def emit(self, record):
        self.out.write(record.getMessage() + "\n")
        self.out.flush()


def main():
    from orca import orca, speech  # noqa: F401  (speech sets up its logger)

    logging.getLogger("speech").addHandler(Lines(SPEECH_LOG))
    manager = orca.getSettingsManager()
    manager.activate(None, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
