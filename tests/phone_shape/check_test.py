#!/usr/bin/python3
"""scripts/check-phone-shape's verdicts, on a tree of a few plug-in sources beside the real
phone-shape headers and public folder: a source that keeps to the public face compiles, one that
reaches the stand-in fails, and the list of sources not yet converted must say exactly which.

Usage: check_test.py SOURCE-DIR"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv[1]).resolve()
del sys.argv[1]

SOURCES = {
    # Messages through a proxy and the phone's C functions: what a converted source does.
    "common/shaped.cpp": '#include "UIKit/UIView.h"\n#include "dispatch/dispatch.h"\n'
                         "void shown(objc::UIView view) {\n"
                         "    dispatch_async(dispatch_get_main_queue(), [view] {"
                         " view.setHidden(objc::NO); });\n}\n",
    # A stand-in header.
    "springboard/standin.cpp": '#include "platform/uikit/UIView.h"\n',
    # A stand-in member called on the stand-in's class, beside the proxies.
    "springboard/member.cpp": '#include "UIKit/UIView.h"\n#include <memory>\nclass UIView;\n'
                              "void moved(std::shared_ptr<UIView> view, CGRect r) {"
                              " view->setFrame(r); }\n",
    # The stand-in's own reading of a handle.
    "bannerui/peer.cpp": '#include "UIKit/UIView.h"\n'
                         "void peer(objc::UIView view) { (void)view.as<objc::Object>(); }\n",
}
FAILING = ["springboard/standin.cpp", "springboard/member.cpp", "bannerui/peer.cpp"]


class PhoneShapeCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = pathlib.Path(tempfile.mkdtemp(prefix="orlet-phone-shape-test-"))
        for part in ["scripts/check-phone-shape", "scripts/lib", "tools/phone-shape/include",
                     "tools/phone-shape/surface.cpp", "platform/public"]:
            (cls.root / part).parent.mkdir(parents=True, exist_ok=True)
            (cls.root / part).symlink_to(SOURCE / part)
        for folder in ["springboard", "bannerui", "prefs", "common", "tweaks"]:
            (cls.root / folder).mkdir()
        for name, text in SOURCES.items():
            (cls.root / name).write_text(text)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def check(self, listed):
        (self.root / "tools/phone-shape/expected-failures").write_text(
            "# not yet converted\n" + "".join(f"{name}\n" for name in listed))
        return subprocess.run([self.root / "scripts/check-phone-shape"], capture_output=True,
                              text=True, env={**os.environ, "ORLET_JOBS": "2"})

    def test_verdicts(self):
        rows = [
            # (the list, the status, what standard error says)
            (FAILING, 0, []),
            (FAILING[:2], 1, ["bannerui/peer.cpp does not compile as for the phone", "as"]),
            (FAILING[1:], 1, ["springboard/standin.cpp does not compile",
                              "platform/uikit/UIView.h"]),
            (["springboard/standin.cpp", "bannerui/peer.cpp"], 1,
             ["springboard/member.cpp does not compile", "incomplete type"]),
            (FAILING + ["common/shaped.cpp"], 1,
             ["common/shaped.cpp compiles as for the phone: take it off"]),
            (FAILING + ["prefs/gone.cpp"], 1, ["lists prefs/gone.cpp, which is no source"]),
        ]
        for listed, status, said in rows:
            with self.subTest(listed=listed):
                done = self.check(listed)
                self.assertEqual(done.returncode, status, done.stderr)
                for words in said:
                    self.assertIn(words, done.stderr)
                if status == 0:
                    self.assertEqual(done.stderr, "")
                    self.assertIn("1 of 4 plug-in sources compile, 3 listed", done.stdout)


if __name__ == "__main__":
    unittest.main()
