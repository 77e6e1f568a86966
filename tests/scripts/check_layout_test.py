#!/usr/bin/env python3
"""scripts/check-layout on a copy of the tree: the tree as it is passes, and each planted fault
is reported at its file and line.

  tests/scripts/check_layout_test.py [REPOSITORY]     REPOSITORY defaults to the one holding this file
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(REPO, "scripts", "check-layout")


class CheckLayout(unittest.TestCase):
    def setUp(self):
        self.root = self.fresh_copy()

    def fresh_copy(self):
        tmp = tempfile.TemporaryDirectory(prefix="zc-layout-")
        self.addCleanup(tmp.cleanup)
        for top in ("src", "tests", "bench", "fuzz"):
            if os.path.isdir(os.path.join(REPO, top)):
                shutil.copytree(os.path.join(REPO, top), os.path.join(tmp.name, top),
                                ignore=shutil.ignore_patterns("__pycache__"))
        return tmp.name

    def write(self, path, *lines):
        """Writes (or extends) a file of the copy; returns the 1-based line number of the first
        line written."""
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        before = 0
        if os.path.exists(full):
            with open(full, encoding="utf-8") as f:
                text = f.read()
            before = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
            if text and not text.endswith("\n"):
                lines = ("",) + lines
                before -= 1
        with open(full, "a", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        return before + 1

    def run_check(self):
        done = subprocess.run([sys.executable, CHECK, self.root], capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout.splitlines(), done.stderr

    def assertReported(self, lines, where, *words):
        hits = [l for l in lines if l.startswith(where + ":") and all(w in l for w in words)]
        self.assertTrue(hits, f"nothing reported at {where} with {words}; got:\n" + "\n".join(lines))

    def test_the_tree_as_it_is_passes(self):
        rc, lines, err = self.run_check()
        self.assertEqual((rc, lines), (0, []), err)

    def test_folders_that_include_each_other_are_reported_at_every_link(self):
        # tools/ and viewers/ have a place in the order but no files yet, so the planted
        # includes are the only ones between them and each link is reported where it is planted.
        cases = {
            "two folders of one level": [("tools", "viewers"), ("viewers", "tools")],
            "a loop round three folders of one level": [("tools", "viewers"), ("viewers", "dialogs"),
                                                        ("dialogs", "tools")],
            "folders of two levels": [("tools", "util"), ("util", "tools")],
        }
        for name, links in cases.items():
            with self.subTest(name):
                self.root = self.fresh_copy()
                planted = []
                for a, b in links:
                    self.write(f"src/{b}/Planted{b.title()}.h", "#pragma once")
                    line = self.write(f"src/{a}/Planted{a.title()}.cpp", f'#include "{b}/Planted{b.title()}.h"')
                    planted.append((f"src/{a}/Planted{a.title()}.cpp:{line}", a, b))
                rc, lines, _ = self.run_check()
                self.assertEqual(rc, 1)
                for where, a, b in planted:
                    self.assertReported(lines, where, f'"{b}/Planted{b.title()}.h"', "include each other",
                                        f"src/{a}/ -> src/{b}/")

    def test_an_include_that_names_no_file_is_reported(self):
        cases = [
            ("src/util/OrvikUtils.cpp", '#include "util/OrvikUtilz.h"'),  # a typo
            ("src/capture/UScreenGrab.h", '#  include "capture/Moved/Away.h"'),
            ("tests/util/OrvikUtilsTest.cpp", '#include "common/NoSuchHelper.h"'),
        ]
        planted = [(f"{path}:{self.write(path, text)}", text) for path, text in cases]
        rc, lines, _ = self.run_check()
        self.assertEqual(rc, 1)
        for where, text in planted:
            self.assertReported(lines, where, text.split('"')[1], "names no file")
        self.assertEqual(len(lines), len(planted), "\n".join(lines))

    def test_system_headers_and_commented_includes_pass(self):
        self.write("src/util/OrvikUtils.cpp", "#include <no_such_system_header.h>", '// #include "util/Gone.h"',
                   '/* #include "util/Gone.h" */')
        rc, lines, err = self.run_check()
        self.assertEqual((rc, lines), (0, []), err)


if __name__ == "__main__":
    unittest.main(verbosity=2)
