#!/usr/bin/env python3
"""The web page against the programs: serves <build>/web on 127.0.0.1,
loads it in headless Chromium for each configuration of a table, and
compares the page's <pre id="output"> with the standard output of the
program the page stands for, byte for byte; bad input must show the
program's message next to its field. Optionally saves a screenshot.

    page_test.py WEB_DIR BIN_DIR [--runner CMD] [--screenshot FILE]
"""
import argparse
import functools
import html
import http.server
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse

PROGRAMS = {"bitwise": "eccfit_bitwise", "single_chip": "eccfit_symbol_one", "double_chip": "eccfit_symbol_two"}
RATES = [f"{kind}{mode}" for mode in range(6) for kind in ("tr", "pr")]

# Configurations as the page's query gives them; rates left out are 1.
CASES = [
    {"code": "bitwise", "scale": "1"},
    {"code": "bitwise", "scale": "2.5", "digits": "17"},
    {"code": "bitwise", "scale": "-x", "digits": "17"},
    {"code": "bitwise", "scale": "1e-5000", "digits": "40"},
    {"code": "single_chip", "scale": "1", "width": "x4"},
    {"code": "single_chip", "scale": "1", "width": "x8", "tr0": "14.07517", "pr0": "13.22824", "tr1": "0.08066",
     "pr1": "0", "digits": "40"},
    {"code": "double_chip", "scale": "1", "width": "x4", "tr0": "0.1", "pr0": "0.2", "tr5": "1.1", "pr5": "1.2",
     "digits": "17"},
    {"code": "double_chip", "scale": "3", "width": "x8", "tr2": "-nan", "digits": "17"},
    {"code": "double_chip", "scale": "1", "width": "x4", "pr3": "0x1p-3", "tr4": "1e300"},
]
# Bad input: the field the message must stand next to.
BAD = [
    ({"code": "bitwise", "scale": "1", "digits": "abc"}, "digits"),
    ({"code": "double_chip", "scale": "1", "width": "x4", "digits": "41"}, "digits"),
]


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("page_test: no chromium")


def dump(browser, url, profile, screenshot=None):
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             "--virtual-time-budget=10000"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    if screenshot:
        flags += [f"--screenshot={screenshot}", "--window-size=900,1100", "--hide-scrollbars"]
    else:
        flags.append("--dump-dom")
    done = subprocess.run([browser, *flags, url], capture_output=True, timeout=120)
    if done.returncode != 0:
        sys.exit(f"page_test: chromium failed on {url}:\n{done.stderr.decode(errors='replace')}")
    return done.stdout.decode()


def element(dom, tag, ident):
    m = re.search(rf'<{tag}[^>]*id="{ident}"[^>]*>(.*?)</{tag}>', dom, re.S)
    return html.unescape(m.group(1)) if m else None


def command(case):
    args = [PROGRAMS[case["code"]]]
    if case.get("digits"):
        args += ["--digits", case["digits"]]
    args += ["--", case["scale"]]
    if case["code"] != "bitwise":
        args.append(case.get("width", "x4"))
        args += [case.get(name, "1") for name in RATES]
    return args


def program_file(bin_dir, name):
    for suffix in ("", ".exe", ".js"):
        if os.path.isfile(os.path.join(bin_dir, name + suffix)):
            return os.path.join(bin_dir, name + suffix)
    return os.path.join(bin_dir, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("web")
    parser.add_argument("bin")
    parser.add_argument("--runner", default="")
    parser.add_argument("--screenshot")
    opts = parser.parse_args()
    browser = chromium()

    class quiet(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

        def log_message(self, *args):
            pass

    handler = functools.partial(quiet, directory=opts.web)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"

    failures = 0
    with tempfile.TemporaryDirectory() as profile:
        for case in CASES + [bad for bad, _ in BAD]:
            url = base + "?" + urllib.parse.urlencode(case)
            args = command(case)
            native = subprocess.run(shlex.split(opts.runner) + [program_file(opts.bin, args[0])] + args[1:],
                                    capture_output=True)
            dom = dump(browser, url, profile)
            shown = element(dom, "pre", "output")
            if shown is None or shown.encode() != native.stdout:
                failures += 1
                print(f"page_test: {url}\n  page:    {shown!r}\n  program: {native.stdout.decode()!r}")
                continue
            field = dict(BAD_LOOKUP).get(tuple(sorted(case.items())))
            if field:
                message = native.stderr.decode().split("\n")[0]
                beside = element(dom, "span", field + "_error")
                if beside != message:
                    failures += 1
                    print(f"page_test: {url}\n  beside {field}: {beside!r}\n  program's message: {message!r}")
                    continue
            print(f"page_test: same bytes: {' '.join(args)}")
        if opts.screenshot:
            case = {"code": "double_chip", "scale": "1", "width": "x4", "tr0": "14.07517", "pr0": "13.22824",
                    "tr1": "0.08066", "pr1": "0", "tr2": "1.53254", "pr2": "1.97617", "tr3": "2.29881",
                    "pr3": "2.46013", "tr4": "1.65353", "pr4": "2.21815", "tr5": "0.28231", "pr5": "0.52429",
                    "digits": "17"}
            dump(browser, base + "?" + urllib.parse.urlencode(case), profile, screenshot=os.path.abspath(opts.screenshot))
    server.shutdown()
    total = len(CASES) + len(BAD)
    print(f"page_test: {total - failures} of {total} configurations as the programs print them")
    return 1 if failures else 0


BAD_LOOKUP = [(tuple(sorted(case.items())), field) for case, field in BAD]

if __name__ == "__main__":
    sys.exit(main())
