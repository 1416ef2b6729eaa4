#!/usr/bin/env python3
"""Has the Windows checker (under Wine) and the Linux one judge the same index files and
documents, and requires the same verdicts and the same history texts of both.

usage: cross_check.py --linux-build DIR -- WINDOWS-RUNNER... tramora-check.exe

DIR/bin holds the Linux build's tramora-check and tramora-check-corpus, which writes the sets.
The Windows program gets the corpus' paths as Windows spells them (Z:\\...); only that spelling,
in the index paths and inside the texts, and the console's CR LF line ends may differ.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time


def windows_path(path):
    # Wine maps the Unix root to drive Z:.
    return "Z:" + path.replace("/", "\\")


def path_unifier(folder):
    """Rewrites the Windows spellings of paths under folder (Z:\\a\\b, Z:/a/b, either
    separator inside) as the Unix path."""
    parts = [re.escape(part) for part in folder.strip("/").split("/")]
    pattern = re.compile(r"[Zz]:[\\/]" + r"[\\/]".join(parts)
                         + r"(?![^\\/\r\n\"<>|?* ])(?:[\\/][^\\/\r\n\"<>|?*]*)*")
    return lambda text: pattern.sub(lambda match: match.group(0)[2:].replace("\\", "/"), text)


def json_line(output):
    """The checker's JSON document among the lines of its output (Wine's runner mixes the
    standard error into it)."""
    for line in reversed(output.splitlines()):
        line = line.rstrip("\r")
        if line.startswith('{"files":'):
            return json.loads(line)
    return None


def shown(text):
    """A text line by line, its CRs visible."""
    return "\n".join("        | " + line for line in text.replace("\r", "\\r").split("\n"))


def records(history):
    return "\n".join(f"      {record}:\n{shown(text)}" for record, text in history) or "      none"


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def run(command):
    return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux-build", required=True)
    parser.add_argument("windows", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    windows = arguments.windows[1:] if arguments.windows[:1] == ["--"] else arguments.windows
    linux_bin = os.path.join(arguments.linux_build, "bin")
    linux_check = os.path.join(linux_bin, "tramora-check")
    writer = os.path.join(linux_bin, "tramora-check-corpus")
    for program in (linux_check, writer):
        if not os.access(program, os.X_OK):
            sys.exit(f"cross check: no {program}: build the Linux build's tramora-check and "
                     "tramora-check-corpus first")
    if not windows:
        sys.exit("cross check: no Windows program given after --")

    started = time.monotonic()
    work = os.path.realpath(tempfile.mkdtemp(prefix="tramora-cross-check-"))
    corpus = os.path.join(work, "corpus")
    written = subprocess.run([writer, corpus], capture_output=True, text=True)
    if written.returncode != 0:
        shutil.rmtree(work)
        sys.exit(f"cross check: the corpus writer failed ({written.returncode}):\n{written.stderr}")
    with open(os.path.join(corpus, "corpus.json"), encoding="utf-8") as description:
        described = json.load(description)
    names = list(described["accepted"])
    linux_paths = [os.path.join(corpus, "xml", name) for name in names]
    docs = os.path.join(corpus, "docs")
    options = ["--json"] + described["options"]

    # Both at once: each judges its sets one after the other.
    judging = time.monotonic()
    linux = run([linux_check] + options + ["--docs", docs] + linux_paths)
    windows_run = run(windows + options + ["--docs", windows_path(docs)]
                      + [windows_path(path) for path in linux_paths])
    linux_out, linux_err = (stream.decode("utf-8", "replace") for stream in linux.communicate())
    linux_done = time.monotonic()
    windows_out, windows_err = (stream.decode("utf-8", "replace")
                                for stream in windows_run.communicate())
    windows_done = time.monotonic()

    failures = []
    linux_result = json_line(linux_out)
    windows_result = json_line(windows_out)
    if linux_result is None or linux.returncode not in (0, 1):
        failures.append(f"the Linux checker gave no verdicts (exit {linux.returncode}):\n"
                        f"{linux_out}{linux_err}")
    if windows_result is None or windows_run.returncode not in (0, 1):
        failures.append(f"the Windows checker gave no verdicts (exit {windows_run.returncode}):\n"
                        f"{windows_out}{windows_err}")
    if not failures and linux.returncode != windows_run.returncode:
        failures.append(f"exit codes differ: Linux {linux.returncode}, "
                        f"Windows {windows_run.returncode}")

    unify = path_unifier(work)
    if linux_result is not None and windows_result is not None:
        linux_files, windows_files = linux_result["files"], windows_result["files"]
        if len(linux_files) != len(names) or len(windows_files) != len(names):
            failures.append(f"{len(names)} index files given; Linux judged {len(linux_files)}, "
                            f"Windows {len(windows_files)}")
        for name, lin, win in zip(names, linux_files, windows_files):
            meant = described["accepted"][name]
            verdict = lambda accepted: "accepted" if accepted else "refused"
            print(f"{name}: Linux {verdict(lin['accepted'])}, Windows {verdict(win['accepted'])}")
            if unify(win["index"]) != lin["index"]:
                failures.append(f"{name}: the index is reported as\n    Linux:   {lin['index']}\n"
                                f"    Windows: {win['index']}")
            if lin["accepted"] != win["accepted"]:
                failures.append(f"{name}: Linux {verdict(lin['accepted'])} it, Windows "
                                f"{verdict(win['accepted'])} it")
            if lin["accepted"] != meant:
                failures.append(f"{name}: meant to be {verdict(meant)}, but Linux "
                                f"{verdict(lin['accepted'])} it: the corpus no longer tests "
                                "what it says")
            lin_history = list(lin["history"].items())
            win_history = [(unify(record), unify(text)) for record, text in win["history"].items()]
            if [record for record, _ in lin_history] != [record for record, _ in win_history]:
                failures.append(f"{name}: the history records differ\n    Linux:\n"
                                f"{records(lin_history)}\n    Windows (paths unified):\n"
                                f"{records(win_history)}")
                continue
            for (record, lin_text), (_, win_text) in zip(lin_history, win_history):
                if lin_text != win_text:
                    failures.append(
                        f"{name}: the history text of {record} differs from character "
                        f"{first_difference(lin_text, win_text)} on\n    Linux:\n{shown(lin_text)}\n"
                        f"    Windows (paths unified):\n{shown(win_text)}")

    print(f"corpus written in {judging - started:.1f} s; judged side by side, the Linux checker "
          f"took {linux_done - judging:.1f} s, the Windows one under Wine "
          f"{windows_done - judging:.1f} s")
    if failures:
        print(f"\n{len(failures)} difference(s); the corpus stays in {corpus}\n")
        for failure in failures:
            print("FAIL " + failure + "\n")
        return 1
    shutil.rmtree(work)
    print(f"the {len(names)} index files got the same verdicts and history texts on both")
    return 0


if __name__ == "__main__":
    sys.exit(main())
