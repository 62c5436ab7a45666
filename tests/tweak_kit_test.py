#!/usr/bin/python3
"""The tweak developer's kit as a developer meets it: the platform installed under a prefix, a
tweak written by `orlet-sim new tweak` in a folder of its own, configured against the prefix, built,
and its test.sim run by the installed orlet-sim, as written.

Usage: tweak_kit_test.py CMAKE BUILD-DIR SOURCE-DIR"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE, BUILD, SOURCE = sys.argv[1], *(pathlib.Path(path).resolve() for path in sys.argv[2:4])
del sys.argv[1:4]


def run(*command, cwd, status=0):
    done = subprocess.run([str(part) for part in command], cwd=cwd, capture_output=True, text=True)
    if status is not None and done.returncode != status:
        raise AssertionError(f"{' '.join(map(str, command))}: status {done.returncode}\n"
                             f"{done.stdout}\n{done.stderr}")
    return done


class TweakKit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = pathlib.Path(tempfile.mkdtemp(prefix="orlet-tweak-kit-"))
        cls.prefix = cls.top / "prefix"
        run(CMAKE, "--install", BUILD, "--prefix", cls.prefix, cwd=cls.top)
        cls.sim = cls.prefix / "bin" / "orlet-sim"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top)

    def folder(self, name):
        folder = self.top / name
        folder.mkdir()
        return folder

    def build_and_test(self, folder, prefix=None):
        prefix = prefix or self.prefix
        run(CMAKE, "-S", ".", "-B", "b", f"-DCMAKE_PREFIX_PATH={prefix}", cwd=folder)
        run(CMAKE, "--build", "b", cwd=folder)
        return run(prefix / "bin" / "orlet-sim", "run", "test.sim", cwd=folder)

    def test_a_new_tweak_with_its_pane_builds_and_passes_its_own_test(self):
        empty = self.folder("with-pane")
        run(self.sim, "new", "tweak", "Hello", "--pane", cwd=empty)
        tweak = empty / "Hello"
        self.assertEqual(sorted(str(path.relative_to(tweak)) for path in tweak.rglob("*")),
                         ["CMakeLists.txt", "Hello.plist", "HelloPrefs", "HelloPrefs/Entry.plist",
                          "HelloPrefs/Info.plist", "HelloPrefs/Root.plist", "Tweak.cpp",
                          "control", "test.sim"])
        control = (tweak / "control").read_text()
        for field in ("Package: com.example.hello\n", "Depends: mobilesubstrate\n",
                      "Architecture: ", "Version: "):
            self.assertIn(field, control)
        self.assertRegex(control, r"Maintainer: .+ <[^>]+@[^>]+>\n")
        self.build_and_test(tweak)
        listing = run("dpkg-deb", "-c", tweak / "packages" / "Hello.deb", cwd=tweak).stdout
        for path in ("Library/MobileSubstrate/DynamicLibraries/Hello.dylib",
                     "Library/MobileSubstrate/DynamicLibraries/Hello.plist",
                     "Library/PreferenceBundles/HelloPrefs.bundle/Root.plist",
                     "Library/PreferenceLoader/Preferences/HelloPrefs.plist"):
            self.assertIn(path, listing)
        # A plug-in with no run path into a build folder, exporting none of its own names.
        dynamic = run("readelf", "-d", "--dyn-syms", tweak / "b" / "Hello.dylib", cwd=tweak).stdout
        self.assertNotIn("RUNPATH", dynamic)
        self.assertNotIn("RPATH", dynamic)
        self.assertNotIn("settingsChanged", dynamic)
        # The test checks what it says: a tweak that reacts to nothing fails it.
        tweak_source = tweak / "Tweak.cpp"
        tweak_source.write_text(tweak_source.read_text().replace(
            "    loadSettings();\n    CFLog(5, \"Hello: %@, level", "    CFLog(5, \"Hello: %@, level"))
        run(CMAKE, "--build", "b", cwd=tweak)
        failed = run(self.sim, "run", "test.sim", cwd=tweak, status=1)
        self.assertIn("test.sim:", failed.stderr)

    def test_a_tweak_without_a_pane(self):
        empty = self.folder("without-pane")
        run(self.sim, "new", "tweak", "_Quiet_2", cwd=empty)
        tweak = empty / "_Quiet_2"
        self.assertFalse((tweak / "_Quiet_2Prefs").exists())
        # A package's name holds no underscore.
        self.assertIn("Package: com.example.quiet-2\n", (tweak / "control").read_text())
        self.build_and_test(tweak)

    def test_the_packed_kit_works_wherever_it_is_unpacked(self):
        place = self.folder("kit")
        packed = run(SOURCE / "scripts" / "package", "--sdk", "--no-build", "--out", place,
                     cwd=place)
        kit = pathlib.Path(packed.stdout.strip())
        self.assertRegex(kit.name, r"^orlet-sdk-[^-]+-[^-]+\.tar\.gz$")
        run("tar", "-xzf", kit, cwd=place)
        prefix = place / kit.name.removesuffix(".tar.gz")
        run(prefix / "bin" / "orlet-sim", "new", "tweak", "Packed", "--pane", cwd=place)
        self.build_and_test(place / "Packed", prefix)

    def test_bad_input_is_refused_with_nothing_written(self):
        empty = self.folder("refusals")
        (empty / "Taken").mkdir()
        (empty / "Taken" / "keep").write_text("mine\n")
        (empty / "File").write_text("a file\n")
        (empty / "Link").symlink_to("nowhere")
        cases = [
            (["1Hello"], "not a plain identifier"),
            (["Hel-lo"], "not a plain identifier"),
            (["Hello world"], "not a plain identifier"),
            (["../Hello"], "not a plain identifier"),
            ([""], "not a plain identifier"),
            (["all"], "a CMake build keeps"),
            (["Hello", "--bundle", "hello"], "not reverse-DNS"),
            (["Hello", "--bundle", "com..hello"], "not reverse-DNS"),
            (["Hello", "--bundle", "com.Example.hello"], "not reverse-DNS"),
            (["Hello", "--bundle", "com.example.hello-"], "not reverse-DNS"),
            (["Hello", "--bundle", "com.example/hello"], "not reverse-DNS"),
            (["Hello", "--bundle", "1com.example"], "not reverse-DNS"),
            (["Taken"], "Taken exists"),
            (["File", "--pane"], "File exists"),
            (["Link"], "Link exists"),
        ]
        before = sorted(os.listdir(empty))
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                refused = run(self.sim, "new", "tweak", *arguments, cwd=empty, status=2)
                self.assertIn("orlet-sim: new tweak: ", refused.stderr)
                self.assertIn(message, refused.stderr)
                self.assertEqual(sorted(os.listdir(empty)), before)
        self.assertEqual((empty / "Taken" / "keep").read_text(), "mine\n")
        self.assertEqual(os.listdir(empty / "Taken"), ["keep"])

    def test_another_platform_version_is_named_with_this_one(self):
        project = self.folder("other-version")
        (project / "CMakeLists.txt").write_text(
            "cmake_minimum_required(VERSION 3.25)\nproject(Old LANGUAGES CXX)\n"
            "find_package(OrletPlatform 2.0 REQUIRED)\n")
        failed = run(CMAKE, "-S", ".", "-B", "b", f"-DCMAKE_PREFIX_PATH={self.prefix}",
                     cwd=project, status=None)
        self.assertNotEqual(failed.returncode, 0)
        self.assertIn("2.0", failed.stderr)
        self.assertIn(run(self.sim, "--version", cwd=project).stdout.split()[1], failed.stderr)

    def test_the_guide_lists_what_the_installed_headers_offer(self):
        generated = run(SOURCE / "cmake" / "orlet-api-table", self.prefix / "include" / "orlet",
                        cwd=self.top).stdout
        guide = (SOURCE / "docs" / "TWEAKS.md").read_text()
        between = guide.split("<!-- api-table begin -->\n")[1].split("<!-- api-table end -->")[0]
        self.assertEqual(between, generated, "docs/TWEAKS.md's table is not the headers': run "
                         "cmake/orlet-api-table PREFIX/include/orlet --update docs/TWEAKS.md")
        self.assertIn("`platform/uikit/UIView.h`", generated)
        self.assertIn("`objc::MSHookMessageEx`", generated)
        # The device's levers are no tweak's.
        self.assertFalse((self.prefix / "include" / "orlet" / "platform" / "control").exists())

    def test_colorbanners_builds_as_an_outside_tweak_and_loads(self):
        build = self.folder("colorbanners")
        run(CMAKE, "-S", SOURCE / "tweaks" / "ColorBanners", "-B", build,
            f"-DCMAKE_PREFIX_PATH={self.prefix}", cwd=build)
        run(CMAKE, "--build", build, cwd=build)
        deb = build / "packages" / "ColorBanners.deb"
        self.assertTrue(deb.is_file())
        (build / "check.sim").write_text(
            f"install none\ninstall {deb}\nboot\n"
            "expect processes processes[0].plugins == '[\"ColorBanners\"]'\n"
            "expect packages packages[0].package == com.fennick.colorbanners\n")
        run(self.sim, "run", "check.sim", cwd=build)

    def test_pkg_config_builds_a_plug_in_without_cmake(self):
        empty = self.folder("pkg-config")
        run(self.sim, "new", "tweak", "Plain", "--bundle", "org.example-tweaks.plain", cwd=empty)
        self.assertIn("Package: org.example-tweaks.plain\n", (empty / "Plain" / "control").read_text())
        environment = dict(os.environ, PKG_CONFIG_PATH=str(self.prefix / "lib" / "pkgconfig"))
        def flags(kind):
            return subprocess.run(["pkg-config", kind, "orlet-platform"], env=environment,
                                  check=True, capture_output=True, text=True).stdout.split()
        run("c++", "-fPIC", "-shared", "-fvisibility=hidden", *flags("--cflags"),
            "Plain/Tweak.cpp", "-o", "Plain.dylib", *flags("--libs"), cwd=empty)
        self.assertIn("liborlet_platform.so", run("readelf", "-d", "Plain.dylib", cwd=empty).stdout)


if __name__ == "__main__":
    unittest.main()
