#!/usr/bin/python3
"""scripts/check-gallery's verdict without a browser: the tour's scripts run into a folder, the
pictures its page shows (orlet-sim gallery --list) all loaded, pass, recordings included; a picture
that did not load, one the page lacks, or one missing from the folder fails.

Usage: check_gallery_test.py ORLET-SIM SOURCE-DIR"""

import importlib.machinery
import importlib.util
import pathlib
import subprocess
import sys
import tempfile
import unittest

SIM, SOURCE = (pathlib.Path(argument).resolve() for argument in sys.argv[1:3])
del sys.argv[1:3]


def load_check_gallery():
    path = str(SOURCE / "scripts" / "check-gallery")
    loader = importlib.machinery.SourceFileLoader("check_gallery", path)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("check_gallery", loader))
    loader.exec_module(module)
    return module


class CheckGallery(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.check = load_check_gallery()
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="orlet-check-gallery-"))
        names = [line.strip() for line in (SOURCE / "tour" / "order.txt").read_text().splitlines()
                 if line.strip() and not line.startswith("#")]
        scripts = [str(SOURCE / "tour" / name) for name in names]
        for script in scripts:
            subprocess.run([str(SIM), "run", script], cwd=cls.folder, check=True,
                           stdout=subprocess.DEVNULL)
        listed = subprocess.run([str(SIM), "gallery", "--list", *scripts], check=True,
                                capture_output=True, text=True).stdout
        cls.shown = [line.split("\t")[0] for line in listed.splitlines()]

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["rm", "-rf", str(cls.folder)], check=False)

    def test_the_tours_page_and_folder_agree(self):
        self.assertIn("alert-sliding-in.webp", self.shown)
        self.assertIsNone(self.check.mismatch([[name, True] for name in self.shown], self.folder))

    def test_a_picture_missing_or_broken_fails(self):
        first, *rest = self.shown
        rows = {
            "one that did not load": [[first, False]] + [[name, True] for name in rest],
            "one the page lacks": [[name, True] for name in rest],
            "one the folder lacks": [[name, True] for name in self.shown] + [["x.png", True]],
            "none at all": [],
        }
        for name, images in rows.items():
            with self.subTest(name):
                self.assertIsNotNone(self.check.mismatch(images, self.folder))


if __name__ == "__main__":
    unittest.main(verbosity=1)
