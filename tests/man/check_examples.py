"""The examples of a manual page print what the page says they print.

    check_examples.py PAGE BIN_DIR

The EXAMPLES section is read as a shell session: each "$ command" line is
run from BIN_DIR's programs, standard error with standard output, and
must print the lines that follow it; a line that begins with a blank
continues the line before, broken to fit the page. "$ cat FILE" shows a
file the next commands read, and "$ echo $?" the exit status before it.
"""

import os
import pathlib
import subprocess
import sys
import tempfile

page, bin_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]).resolve()


def plain(line):
    # The troff escapes the pages use in their examples.
    for escape, text in (("\\-", "-"), ("\\(aq", "'"), ("\\e", "\\")):
        line = line.replace(escape, text)
    return line


session, section, inside = [], None, False
for line in page.read_text().splitlines():
    if line.startswith(".SH"):
        section = line
    elif line in (".nf", ".fi"):
        inside = line == ".nf" and section == ".SH EXAMPLES"
    elif inside and not line.startswith("."):
        if line.startswith("$ "):
            session.append((plain(line[2:]), []))
        elif line.startswith(" ") and session and session[-1][1]:
            session[-1][1][-1] += plain(line[1:])
        elif session:
            session[-1][1].append(plain(line))
if not session:
    sys.exit(f"{page}: no examples")

failed = False
env = dict(os.environ, PATH=f"{bin_dir}{os.pathsep}{os.environ.get('PATH', '')}")
with tempfile.TemporaryDirectory() as work:
    status = None
    for command, expected in session:
        if command.startswith("cat "):
            pathlib.Path(work, command[4:]).write_text("".join(line + "\n" for line in expected))
            continue
        if command == "echo $?":
            printed = [str(status)]
        else:
            done = subprocess.run(["/bin/sh", "-c", command + " 2>&1"], cwd=work, env=env, capture_output=True,
                                  text=True)
            status, printed = done.returncode, done.stdout.splitlines()
        if printed != expected:
            failed = True
            print(f"$ {command}\nprints\n" + "\n".join(printed) + "\nthe page says\n" + "\n".join(expected))
print(f"{page.name}: {len(session)} commands as the page shows them")
sys.exit(1 if failed else 0)
