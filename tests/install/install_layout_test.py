#!/usr/bin/python3
"""The installed game and its Debian package, checked from the outside.

  install_layout_test.py --build BUILD --app-id ID [--package]

Installs the game's component of BUILD with `cmake --install --prefix /usr`
into a temporary DESTDIR and checks the file list, the command's link in
the games folder, the menu entry (desktop-file-validate), the icons, the
AppStream metadata (appstreamcli validate --no-net) and the manual page.
With --package it builds the .deb with CPack instead and checks its control
data, its file list against the install, the hardening of its executable,
and that lintian finds neither an error nor a warning in it. Needs Debian's
desktop-file-utils, appstream, man-db, binutils and lintian.
"""

import argparse
import configparser
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ARGS = None
PREFIX = "/usr"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
ICON_SIZES = (32, 64, 128, 256)


def expected_files(app_id):
    """Every file and link the install holds, relative to the prefix."""
    return {
        "games/pelorin",
        "lib/pelorin/pelorin",
        "lib/pelorin/作品について.txt",
        "lib/pelorin/installed.mark",
        f"share/applications/{app_id}.desktop",
        *(f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png" for size in ICON_SIZES),
        f"share/metainfo/{app_id}.metainfo.xml",
        "share/man/man6/pelorin.6.gz",
        "share/doc/pelorin/copyright",
    }


# What the package holds beyond the install: Debian's record of its
# releases, and what lintian is told to pass over.
PACKAGE_ONLY_FILES = {"share/doc/pelorin/changelog.Debian.gz", "share/lintian/overrides/pelorin"}


def files_below(root):
    """Files and links below root (links not followed), relative to it."""
    found = set()
    for folder, folders, files in os.walk(root):
        for name in files + [f for f in folders if os.path.islink(os.path.join(folder, f))]:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is no PNG")
    return struct.unpack(">II", head[16:24])


class InstallLayout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="pelorin-destdir-")
        env = dict(os.environ, DESTDIR=cls.destdir)
        result = run(["cmake", "--install", ARGS.build, "--prefix", PREFIX,
                      "--component", "pelorin"], env=env)
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        cls.prefix = cls.destdir + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir, ignore_errors=True)

    def path(self, rel):
        return os.path.join(self.prefix, rel)

    def test_the_install_holds_exactly_the_games_files(self):
        self.assertEqual(files_below(self.destdir),
                         {os.path.join(PREFIX.lstrip("/"), f) for f in expected_files(ARGS.app_id)})

    def test_the_command_is_a_relative_link_in_the_games_folder_to_the_executable(self):
        link = self.path("games/pelorin")
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.readlink(link), "../lib/pelorin/pelorin")
        self.assertFalse(os.path.lexists(self.path("bin")))
        self.assertEqual(os.path.realpath(link), os.path.realpath(self.path("lib/pelorin/pelorin")))
        self.assertTrue(os.access(link, os.X_OK))

    def test_the_help_document_and_the_mark_lie_beside_the_executable_as_regular_files(self):
        for name in ("作品について.txt", "installed.mark"):
            with self.subTest(name=name):
                path = self.path("lib/pelorin/" + name)
                self.assertFalse(os.path.islink(path))
                self.assertGreater(os.path.getsize(path), 0)
                self.assertFalse(os.access(path, os.X_OK))

    def test_the_menu_entry_is_valid_and_names_the_game_in_both_languages(self):
        path = self.path(f"share/applications/{ARGS.app_id}.desktop")
        result = run(["desktop-file-validate", path])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Hints are advice (two main categories are asked for); warnings and
        # errors are not allowed.
        for line in (result.stdout + result.stderr).splitlines():
            self.assertNotRegex(line, r": (error|warning): ")
        entry = configparser.RawConfigParser(strict=True, interpolation=None)
        entry.optionxform = str
        entry.read(path, encoding="utf-8")
        group = entry["Desktop Entry"]
        self.assertEqual(group["Type"], "Application")
        self.assertEqual(group["Exec"], "pelorin")
        self.assertEqual(group["Icon"], ARGS.app_id)
        self.assertEqual(set(group["Categories"].rstrip(";").split(";")) & {"Game", "Education"},
                         {"Game", "Education"})
        for key in ("Name", "Name[ja]", "Comment", "Comment[ja]"):
            with self.subTest(key=key):
                self.assertTrue(group.get(key, "").strip())
        self.assertRegex(group["Name[ja]"] + group["Comment[ja]"], "[\u3040-\u30ff\u4e00-\u9fff]")

    def test_each_icon_has_the_size_of_its_folder(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = self.path(f"share/icons/hicolor/{size}x{size}/apps/{ARGS.app_id}.png")
                self.assertEqual(png_size(path), (size, size))

    def test_the_metainfo_is_valid_and_complete(self):
        path = self.path(f"share/metainfo/{ARGS.app_id}.metainfo.xml")
        result = run(["appstreamcli", "validate", "--no-net", "--no-color", path])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # The tree check also finds the menu entry the metadata launches.
        tree = run(["appstreamcli", "validate-tree", "--no-net", "--no-color", self.prefix])
        self.assertEqual(tree.returncode, 0, tree.stdout + tree.stderr)

        root = ET.parse(path).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        self.assertEqual(root.findtext("id"), ARGS.app_id)
        self.assertEqual(root.findtext("metadata_license"), "CC0-1.0")
        self.assertEqual(root.findtext("project_license"), "MIT")
        self.assertEqual(root.findtext("launchable"), ARGS.app_id + ".desktop")
        for tag in ("summary", "description/p"):
            with self.subTest(tag=tag):
                langs = {e.get(XML_LANG) for e in root.findall(tag) if (e.text or "").strip()}
                self.assertEqual(langs, {None, "ja"})
        images = [e.text for e in root.findall("screenshots/screenshot/image")]
        self.assertTrue(images)
        for image in images:
            self.assertTrue(image.startswith("https://pelorin.example.org/"), image)
        self.assertIsNotNone(root.find("content_rating[@type='oars-1.1']"))

    def test_the_manual_page_is_in_section_6_and_formats_without_a_warning(self):
        path = self.path("share/man/man6/pelorin.6.gz")
        with open(path, "rb") as f:
            head = f.read(10)
        # gzip with neither a file name nor a time stamp, at the best
        # compression (flags 0, mtime 0, extra flags 2).
        self.assertEqual(head[:3], b"\x1f\x8b\x08")
        self.assertEqual(head[3], 0)
        self.assertEqual(head[4:8], b"\0\0\0\0")
        self.assertEqual(head[8], 2)
        with gzip.open(path, "rt", encoding="utf-8") as f:
            source = f.read()
        self.assertRegex(source, r"(?m)^\.TH PELORIN 6 ")
        self.assertRegex(source, r"(?m)^pelorin \\- ")
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        result = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path], env=env)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        # Wide enough that no line wraps and no word is hyphenated.
        shown = run(["man", "-l", path], env=dict(env, MANWIDTH="1000")).stdout
        shown = re.sub(r".\x08", "", shown)
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "ENVIRONMENT"):
            with self.subTest(section=section):
                self.assertRegex(shown, rf"(?m)^{section}$")
        # It names the program folder and the record where the game keeps them.
        flat = " ".join(shown.split())
        self.assertIn("/usr/lib/pelorin/", flat)
        self.assertIn("$XDG_DATA_HOME/pelorin/data/record.dat", flat)
        self.assertIn("~/.local/share/pelorin/data/record.dat", flat)

    def test_the_licence_is_the_mit_licence_of_the_source(self):
        with open(self.path("share/doc/pelorin/copyright"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("MIT License", text)
        self.assertIn("Copyright (c) 2026 Pelorin developers", text)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.outdir = tempfile.mkdtemp(prefix="pelorin-package-")
        result = run(["cpack", "-G", "DEB", "--config", os.path.join(ARGS.build, "CPackConfig.cmake"),
                      "-B", cls.outdir])
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        debs = [f for f in os.listdir(cls.outdir) if f.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError(f"expected one .deb, found {debs}")
        cls.deb = os.path.join(cls.outdir, debs[0])
        cls.control = {}
        for line in run(["dpkg-deb", "-f", cls.deb]).stdout.splitlines():
            if line and not line.startswith(" ") and ":" in line:
                key, value = line.split(":", 1)
                cls.control[key] = value.strip()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.outdir, ignore_errors=True)

    def relations(self, field):
        """Package names of a relation field, alternatives and versions dropped."""
        names = set()
        for clause in self.control.get(field, "").split(","):
            for alternative in clause.split("|"):
                name = alternative.strip().split(" ")[0].split(":")[0]
                if name:
                    names.add(name)
        return names

    def test_the_package_is_named_by_debians_rule(self):
        self.assertRegex(os.path.basename(self.deb), r"^pelorin_[0-9][^_]*_[a-z0-9]+\.deb$")
        self.assertEqual(self.control["Package"], "pelorin")
        self.assertEqual(self.control["Section"], "games")

    def test_the_control_data_names_the_run_time_dependencies(self):
        depends = self.relations("Depends")
        for package in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libc6", "libstdc++6",
                        "fonts-ipafont-gothic"):
            with self.subTest(package=package):
                self.assertIn(package, depends)
        # Nothing of the build: no development package, no test framework.
        self.assertEqual({p for p in depends if p.endswith("-dev") or "gtest" in p}, set())
        self.assertEqual(self.relations("Recommends"), {"xdg-utils", "qt6-wayland"})

    def test_the_file_list_matches_the_install(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        files, links, modes = set(), {}, {}
        for line in listing:
            fields = line.split(None, 5)
            mode, owner, name = fields[0], fields[1], fields[5]
            if mode.startswith("d"):
                continue
            self.assertEqual(owner, "root/root", line)
            if mode.startswith("l"):
                name, target = name.split(" -> ")
                links[name] = target
            path = os.path.relpath(name, "./usr")
            files.add(path)
            modes[path] = mode
        self.assertEqual(files, expected_files(ARGS.app_id) | PACKAGE_ONLY_FILES)
        self.assertEqual(links, {"./usr/games/pelorin": "../lib/pelorin/pelorin"})
        self.assertEqual(modes["lib/pelorin/pelorin"], "-rwxr-xr-x")
        self.assertEqual(modes["lib/pelorin/installed.mark"], "-rw-r--r--")


    def test_the_changelog_names_this_version_of_the_package(self):
        member = "./usr/share/doc/pelorin/changelog.Debian.gz"
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], capture_output=True,
                              check=True).stdout
        tar = subprocess.run(["tar", "-xOf", "-", member], input=data, capture_output=True,
                             check=True).stdout
        text = gzip.decompress(tar).decode("utf-8")
        first = text.splitlines()[0]
        self.assertEqual(first, f"pelorin ({self.control['Version']}) unstable; urgency=medium")
        self.assertRegex(text, r"(?m)^ -- .+ <.+@.+>  [A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} "
                               r"\d{2}:\d{2}:\d{2} [+-]\d{4}$")

    def test_the_executable_is_built_with_debians_hardening(self):
        workdir = tempfile.mkdtemp(prefix="pelorin-unpacked-")
        self.addCleanup(shutil.rmtree, workdir, ignore_errors=True)
        subprocess.run(["dpkg-deb", "-x", self.deb, workdir], check=True)
        executable = os.path.join(workdir, "usr/lib/pelorin/pelorin")
        headers = run(["readelf", "--wide", "--program-headers", "--dynamic", executable]).stdout
        symbols = run(["readelf", "--wide", "--dyn-syms", executable]).stdout
        imported = set(re.findall(r"\bUND (\w+)", symbols))
        # Relocations read-only after start-up, every symbol bound at once.
        flags = [line.strip() for line in headers.splitlines() if re.search(r"\(FLAGS(_1)?\)", line)]
        self.assertRegex(headers, r"\bGNU_RELRO\b")
        self.assertTrue(any(re.search(r"\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b", line)
                            for line in flags), flags)
        # The stack protector, and the checked forms of the C library's
        # functions where the size is known.
        self.assertIn("__stack_chk_fail", imported)
        self.assertTrue({name for name in imported if re.fullmatch(r"__\w+_chk", name)} - {"__stack_chk_fail"},
                        sorted(imported))
        # Position-independent, so the executable's own address is random too.
        self.assertIn("Elf file type is DYN", headers)

    # Notes lintian may make, each for a reason; every other tag fails.
    ACCEPTED_NOTES = {
        # The help document lies beside the executable, where the game's Help
        # menu opens it.
        "package-contains-documentation-outside-usr-share-doc",
        # CPack strips the executable with plain strip, which keeps the
        # compiler's version strings.
        "binary-has-unneeded-section",
    }
    # Overrides the package carries, each with its reason in the file.
    ACCEPTED_OVERRIDES = {"initial-upload-closes-no-bugs"}

    def lintian(self, *options):
        """lintian's tags on the package by kind (E, W, I, O), and its result."""
        result = run(["lintian", "--display-level", ">=info", "--tag-display-limit", "0",
                      *options, self.deb])
        tags = {}
        for line in result.stdout.splitlines():
            found = re.match(r"([A-Z]): pelorin(?: \w+)?: ([\w.+-]+)", line)
            if found:
                tags.setdefault(found.group(1), set()).add(found.group(2))
        return tags, result

    def test_lintian_finds_neither_an_error_nor_a_warning(self):
        tags, result = self.lintian("--fail-on", "error,warning")
        report = result.stdout + result.stderr
        self.assertEqual(tags.get("E", set()) | tags.get("W", set()), set(), report)
        self.assertEqual(result.returncode, 0, report)
        self.assertLessEqual(tags.get("I", set()), self.ACCEPTED_NOTES, report)
        # (lintian fails a run that shows overrides, so they are listed apart.)
        overridden, result = self.lintian("--show-overrides")
        self.assertLessEqual(overridden.get("O", set()), self.ACCEPTED_OVERRIDES,
                             result.stdout + result.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--package", action="store_true")
    ARGS, rest = parser.parse_known_args()
    case = DebianPackage if ARGS.package else InstallLayout
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
