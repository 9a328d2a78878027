"""Peak memory of batch runs whose lines are as long as they may be: it
stays near what is in flight, a few such lines, however many jobs there
are and whatever the output makes of the bytes. And under a limit on
address space (ulimit -v), runs that need a few MB print all they would
print without one, whatever the number of jobs.

  check_memory.py PROGRAM [--sanitized]   (eccfit_bitwise; --sanitized for a
                                          program built with a sanitizer)
"""

import os
import resource
import subprocess
import sys
import tempfile

if "--sanitized" in sys.argv[2:]:
    print("a sanitizer build: its shadow memory says nothing of the program's")
    sys.exit(77)

program = sys.argv[1]


def peak_mb(options, first, line, count, status=0):
    # posix_spawn starts the program without a copy of this process, whose
    # pages would count as the child's until it runs the program.
    with tempfile.TemporaryFile() as f, open(os.devnull, "wb") as null:
        f.write(first)
        for _ in range(count):
            f.write(line)
        f.seek(0)
        actions = [(os.POSIX_SPAWN_DUP2, f.fileno(), 0), (os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                   (os.POSIX_SPAWN_DUP2, null.fileno(), 2)]
        pid = os.posix_spawn(program, [program] + options, os.environ, file_actions=actions)
        _, waited, usage = os.wait4(pid, 0)
    assert os.waitstatus_to_exitcode(waited) == status, options
    return usage.ru_maxrss / 1024


cases = [
    # Rows of 100000 one-byte cells: each cell costs far more than its byte.
    (["--input-format=csv", "--csv", "--jobs", "16"],
     b"scale," + b",".join(b"c%d" % i for i in range(100000)) + b"\n", b"1" + b",a" * 100000 + b"\n", 48),
    # Lines of 1 MB that JSON writes six bytes a byte, on eight threads.
    (["--batch", "--output-format=jsonl", "--jobs", "8"], b"", b"1" + b"\x80" * 1048000 + b"\n", 40),
    # Rows of a million empty cells under a header of two: the cells past
    # the header's are counted, not held, on one thread or a thousand. The
    # bound is beyond what a run with no input takes (the peak counts this
    # process as well, until the program starts).
    (["--input-format=csv", "--csv", "--jobs", "1"], b"id,scale\n", b"," * 1048575 + b"\n", 4, 4),
    (["--input-format=csv", "--csv", "--jobs", "1000"], b"id,scale\n", b"," * 1048575 + b"\n", 50, 32),
]
failed = False
floor = peak_mb(["--version"], b"", b"", 0)
for options, first, line, count, *beyond in cases:
    mb = peak_mb(options, first, line, count, status=1 if line.startswith(b",,") else 0)
    bound = floor + beyond[0] if beyond else 64
    print("%s: %.0f MB for %.0f MB of input" % (" ".join(options), mb, (len(first) + count * len(line)) / 2**20))
    if mb > bound:
        print("  more than %.0f MB" % bound, file=sys.stderr)
        failed = True


def limited(options, text, limit_mb):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit_mb << 20, limit_mb << 20))
    return subprocess.run([program] + options, input=text, capture_output=True, preexec_fn=limit)


lines = b"".join(b"%d\n" % i for i in range(20000))
expected = subprocess.run([program, "--batch", "--jobs", "1"], input=lines, capture_output=True, check=True).stdout
for limit_mb, jobs in [(128, None), (64, 16), (1024, 64), (256, 1000)]:
    options = ["--batch"] + (["--jobs", str(jobs)] if jobs else [])
    r = limited(options, lines, limit_mb)
    print("%s under %d MB of address space: status %d, %d of %d bytes"
          % (" ".join(options), limit_mb, r.returncode, len(r.stdout), len(expected)))
    if r.returncode != 0 or r.stdout != expected or r.stderr:
        print("  refused: %s" % r.stderr.decode(errors="replace")[:200], file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
