#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The installed game and its Debian package, checked from the outside.

  install_layout_test.py --build BUILD --app-id ID [--package]

Installs the game's and the question texts' components of BUILD with
`cmake --install --prefix /usr`, as `make install` does, into a temporary
DESTDIR and checks the file list, the command's link in the games folder,
the menu entry (desktop-file-validate), the icons, the AppStream metadata
(appstreamcli validate --pedantic --no-net), the manual page and the texts'
folder against SOURCE/assets/texts. With --package it builds the two .debs
(pelorin and pelorin-texts) with CPack instead and checks their control
data, their file lists against the install, the hardening of the
executable, that lintian finds neither an error nor a warning in either,
and installs both together with dpkg on a root folder of the test's own.
Needs Debian's desktop-file-utils, appstream, man-db, binutils, imagemagick
and lintian.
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
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
TEXTS_FOLDER = "share/pelorin/texts"
# The size range of a question text, and how many the package must bring.
TEXT_SIZES = range(1000, 10001)
MIN_TEXTS = 30
# The first field of a text's name is its grade: hiragana, kana with the
# first grades' kanji, ordinary prose.
GRADES = ("1", "2", "3")
# The freedesktop menu's main categories: one, Game, and no other.
MAIN_CATEGORIES = {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics",
                   "Network", "Office", "Science", "Settings", "System", "Utility"}


def expected_files(app_id):
    """Every file and link the install holds, relative to the prefix."""
    return {
        "games/pelorin",
        "lib/pelorin/pelorin",
        "lib/pelorin/作品について.txt",
        "lib/pelorin/installed.mark",
        f"share/applications/{app_id}.desktop",
        *(f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png" for size in ICON_SIZES),
        f"share/icons/hicolor/scalable/apps/{app_id}.svg",
        f"share/metainfo/{app_id}.metainfo.xml",
        "share/man/man6/pelorin.6.gz",
        "share/doc/pelorin/copyright",
    }


def source_texts():
    """The names of the question texts in the source, assets/texts/*.txt."""
    folder = os.path.join(ARGS.source, "assets", "texts")
    return {name for name in os.listdir(folder) if name.endswith(".txt")}


def expected_text_files():
    """Every file the texts' install holds, relative to the prefix."""
    return {f"{TEXTS_FOLDER}/{name}" for name in source_texts()} | {
        "share/doc/pelorin-texts/copyright"}


def package_only_files(package):
    """What a package holds beyond the install: Debian's record of its
    releases, and what lintian is told to pass over."""
    return {f"share/doc/{package}/changelog.Debian.gz", f"share/lintian/overrides/{package}"}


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
        for component in ("pelorin", "texts"):
            result = run(["cmake", "--install", ARGS.build, "--prefix", PREFIX,
                          "--component", component], env=env)
            if result.returncode != 0:
                raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        cls.prefix = cls.destdir + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir, ignore_errors=True)

    def path(self, rel):
        return os.path.join(self.prefix, rel)

    def test_the_install_holds_exactly_the_games_and_the_texts_files(self):
        self.assertEqual(files_below(self.destdir),
                         {os.path.join(PREFIX.lstrip("/"), f)
                          for f in expected_files(ARGS.app_id) | expected_text_files()})

    def test_every_text_of_the_source_is_installed_as_it_is_in_the_texts_folder(self):
        names = source_texts()
        self.assertGreaterEqual(len(names), MIN_TEXTS)
        for name in sorted(names):
            with self.subTest(name=name):
                path = self.path(f"{TEXTS_FOLDER}/{name}")
                self.assertFalse(os.path.islink(path))
                self.assertEqual(os.stat(path).st_mode & 0o7777, 0o644)
                with open(path, "rb") as installed, \
                        open(os.path.join(ARGS.source, "assets", "texts", name), "rb") as source:
                    self.assertEqual(installed.read(), source.read())

    def test_every_installed_text_is_one_the_search_takes(self):
        # The search takes a file whose name ends in ".txt" and whose size is
        # 1000 to 10000 bytes; a text outside that range would never be seen.
        for name in sorted(os.listdir(self.path(TEXTS_FOLDER))):
            with self.subTest(name=name):
                self.assertTrue(name.endswith(".txt"))
                self.assertIn(os.path.getsize(self.path(f"{TEXTS_FOLDER}/{name}")), TEXT_SIZES)

    def test_the_texts_names_show_their_grade_and_every_grade_is_there(self):
        grades = set()
        for name in os.listdir(self.path(TEXTS_FOLDER)):
            with self.subTest(name=name):
                self.assertRegex(name, r"^[1-3]-[a-z0-9]+(-[a-z0-9]+)*\.txt$")
                grades.add(name.split("-", 1)[0])
        self.assertEqual(grades, set(GRADES))

    def test_the_texts_licence_is_cc0_in_debians_machine_readable_form(self):
        with open(self.path("share/doc/pelorin-texts/copyright"), encoding="utf-8") as f:
            text = f.read()
        self.assertRegex(text, r"^Format: https://www\.debian\.org/doc/packaging-manuals/"
                               r"copyright-format/1\.0/\n")
        self.assertRegex(text, r"(?m)^Files: \*\nCopyright: 2026 Pelorin developers\n"
                               r"License: CC0-1\.0$")
        self.assertRegex(text, r"(?m)^License: CC0-1\.0\n \S")
        self.assertIn("/usr/share/common-licenses/CC0-1.0", text)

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

    def test_the_help_document_says_where_the_game_and_its_texts_are(self):
        with open(self.path("lib/pelorin/作品について.txt"), "rb") as f:
            data = f.read()
        # UTF-8 with LF line ends, as it has always been written.
        text = data.decode("utf-8")
        self.assertNotIn("\r", text)
        self.assertIn("/usr/games/pelorin", text)
        self.assertNotIn("/usr/bin/pelorin", text)
        self.assertIn("pelorin-texts", text)
        self.assertIn("/usr/share/pelorin/texts/", text)

    def test_the_menu_entry_is_valid_and_names_the_game_in_both_languages(self):
        path = self.path(f"share/applications/{ARGS.app_id}.desktop")
        result = run(["desktop-file-validate", path])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Not even a hint.
        self.assertEqual(result.stdout + result.stderr, "")
        entry = configparser.RawConfigParser(strict=True, interpolation=None)
        entry.optionxform = str
        entry.read(path, encoding="utf-8")
        group = entry["Desktop Entry"]
        self.assertEqual(group["Type"], "Application")
        self.assertEqual(group["Exec"], "pelorin")
        self.assertEqual(group["Icon"], ARGS.app_id)
        # One main category, so the game stands once in the menu: under Games.
        categories = group["Categories"].rstrip(";").split(";")
        self.assertEqual(set(categories) & MAIN_CATEGORIES, {"Game"})
        self.assertIn("education", group["Keywords"].split(";"))
        for key in ("Name", "Name[ja]", "Comment", "Comment[ja]"):
            with self.subTest(key=key):
                self.assertTrue(group.get(key, "").strip())
        self.assertRegex(group["Name[ja]"] + group["Comment[ja]"], "[\u3040-\u30ff\u4e00-\u9fff]")

    def test_each_icon_has_the_size_of_its_folder(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = self.path(f"share/icons/hicolor/{size}x{size}/apps/{ARGS.app_id}.png")
                self.assertEqual(png_size(path), (size, size))

    def test_each_icon_lies_on_a_transparent_ground(self):
        # The corners are clear and the middle is drawn, at every size and in
        # the drawing (rendered at 48 pixels by ImageMagick).
        paths = [self.path(f"share/icons/hicolor/{size}x{size}/apps/{ARGS.app_id}.png")
                 for size in ICON_SIZES]
        paths.append(self.path(f"share/icons/hicolor/scalable/apps/{ARGS.app_id}.svg"))
        for path in paths:
            with self.subTest(icon=os.path.relpath(path, self.prefix)):
                result = run(["convert", "-background", "none", "-density", "96", path,
                              "-resize", "48x48!", "-format",
                              "%[fx:p{0,0}.a] %[fx:p{w-1,0}.a] %[fx:p{0,h-1}.a] %[fx:p{w/2,h/2}.a]",
                              "info:"])
                self.assertEqual(result.returncode, 0, result.stderr)
                corners_and_middle = [float(v) for v in result.stdout.split()]
                self.assertEqual(corners_and_middle, [0, 0, 0, 1])

    def test_the_scalable_icon_is_a_square_drawing_without_pictures_or_fonts(self):
        path = self.path(f"share/icons/hicolor/scalable/apps/{ARGS.app_id}.svg")
        root = ET.parse(path).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        _, _, width, height = (float(v) for v in root.get("viewBox").split())
        self.assertEqual(width, height)
        for kind in ("image", "text"):
            self.assertEqual(root.findall(f".//{{http://www.w3.org/2000/svg}}{kind}"), [])

    def test_the_metainfo_is_valid_and_complete(self):
        path = self.path(f"share/metainfo/{ARGS.app_id}.metainfo.xml")
        result = run(["appstreamcli", "validate", "--pedantic", "--no-net", "--no-color", path])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        notes = set(re.findall(r"(?m)^[A-Z]: [^:]+:\d*:? ?([\w-]+)(?: (.*))?$", result.stdout))
        self.assertLessEqual(notes, {
            # The id is the one the game gives the desktop for its window.
            ("cid-contains-uppercase-letter", ARGS.app_id),
            # AppStream 1.0's tag, which Debian 12's appstream (0.16) does not
            # know yet.
            ("unknown-tag", "developer")}, result.stdout)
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
        # AppStream 1.0's developer, with an id and a name, not the old
        # developer_name.
        developer = root.find("developer")
        self.assertIsNotNone(developer)
        self.assertRegex(developer.get("id") or "", r"^[a-z0-9-]+(\.[a-z0-9-]+)+$")
        self.assertEqual(developer.findtext("name"), "Pelorin developers")
        self.assertIsNone(root.find("developer_name"))
        releases = root.findall("releases/release")
        self.assertTrue(releases)
        for release in releases:
            with self.subTest(release=release.get("version")):
                paragraph = release.find("description/p")
                self.assertIsNotNone(paragraph)
                self.assertTrue("".join(paragraph.itertext()).strip())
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
        self.assertIn("/usr/share/pelorin/texts/", flat)
        self.assertIn("$XDG_DATA_HOME/pelorin/data/record.dat", flat)
        self.assertIn("~/.local/share/pelorin/data/record.dat", flat)

    def test_the_licence_is_the_mit_licence_of_the_source(self):
        with open(self.path("share/doc/pelorin/copyright"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("MIT License", text)
        self.assertIn("Copyright (c) 2026 Pelorin developers", text)


def control_fields(deb):
    fields = {}
    for line in run(["dpkg-deb", "-f", deb]).stdout.splitlines():
        if line and not line.startswith(" ") and ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    return fields


def relation_names(value):
    """Package names of a relation field, alternatives and versions dropped."""
    names = set()
    for clause in value.split(","):
        for alternative in clause.split("|"):
            name = alternative.strip().split(" ")[0].split(":")[0]
            if name:
                names.add(name)
    return names


def package_listing(deb):
    """The package's files and links as paths relative to /usr, with their
    modes, owners and link targets."""
    files, links, modes, owners = set(), {}, {}, set()
    for line in run(["dpkg-deb", "-c", deb]).stdout.splitlines():
        fields = line.split(None, 5)
        mode, owner, name = fields[0], fields[1], fields[5]
        owners.add(owner)
        if mode.startswith("d"):
            continue
        if mode.startswith("l"):
            name, target = name.split(" -> ")
            links[name] = target
        path = os.path.relpath(name, "./usr")
        files.add(path)
        modes[path] = mode
    return files, links, modes, owners


class DebianPackage(unittest.TestCase):
    PACKAGES = ("pelorin", "pelorin-texts")

    @classmethod
    def setUpClass(cls):
        cls.outdir = tempfile.mkdtemp(prefix="pelorin-package-")
        result = run(["cpack", "-G", "DEB", "--config", os.path.join(ARGS.build, "CPackConfig.cmake"),
                      "-B", cls.outdir])
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        debs = sorted(f for f in os.listdir(cls.outdir) if f.endswith(".deb"))
        if len(debs) != 2:
            raise AssertionError(f"expected two .debs, found {debs}")
        cls.debs = {control_fields(os.path.join(cls.outdir, f))["Package"]: os.path.join(cls.outdir, f)
                    for f in debs}
        if set(cls.debs) != set(cls.PACKAGES):
            raise AssertionError(f"expected the packages {cls.PACKAGES}, found {debs}")
        cls.deb = cls.debs["pelorin"]
        cls.control = control_fields(cls.deb)
        cls.texts_control = control_fields(cls.debs["pelorin-texts"])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.outdir, ignore_errors=True)

    def relations(self, field):
        return relation_names(self.control.get(field, ""))

    def test_the_packages_are_named_by_debians_rule(self):
        self.assertRegex(os.path.basename(self.deb), r"^pelorin_[0-9][^_]*_[a-z0-9]+\.deb$")
        self.assertEqual(self.control["Section"], "games")
        # The texts are the same on every architecture.
        texts = self.debs["pelorin-texts"]
        self.assertEqual(os.path.basename(texts), f"pelorin-texts_{self.texts_control['Version']}_all.deb")
        self.assertEqual(self.texts_control["Architecture"], "all")
        self.assertEqual(self.texts_control["Section"], "games")
        self.assertEqual(self.texts_control["Version"], self.control["Version"])

    def test_the_control_data_names_the_run_time_dependencies(self):
        depends = self.relations("Depends")
        for package in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libc6", "libstdc++6",
                        "fonts-ipafont-gothic"):
            with self.subTest(package=package):
                self.assertIn(package, depends)
        # Nothing of the build: no development package, no test framework.
        self.assertEqual({p for p in depends if p.endswith("-dev") or "gtest" in p}, set())
        self.assertEqual(self.relations("Recommends"), {"xdg-utils", "qt6-wayland", "pelorin-texts"})

    def test_the_texts_need_nothing_and_enhance_the_game(self):
        for field in ("Depends", "Pre-Depends", "Recommends"):
            with self.subTest(field=field):
                self.assertNotIn(field, self.texts_control)
        self.assertEqual(relation_names(self.texts_control.get("Enhances", "")), {"pelorin"})
        self.assertRegex(self.texts_control["Description"], r"(?i)japanese")

    def test_the_file_lists_match_the_install(self):
        files, links, modes, owners = package_listing(self.deb)
        self.assertEqual(owners, {"root/root"})
        self.assertEqual(files, expected_files(ARGS.app_id) | package_only_files("pelorin"))
        self.assertEqual(links, {"./usr/games/pelorin": "../lib/pelorin/pelorin"})
        self.assertEqual(modes["lib/pelorin/pelorin"], "-rwxr-xr-x")
        self.assertEqual(modes["lib/pelorin/installed.mark"], "-rw-r--r--")

        files, links, modes, owners = package_listing(self.debs["pelorin-texts"])
        self.assertEqual(owners, {"root/root"})
        self.assertEqual(files, expected_text_files() | package_only_files("pelorin-texts"))
        self.assertEqual(links, {})
        self.assertEqual(set(modes.values()), {"-rw-r--r--"})

    def test_the_changelogs_name_this_version_of_each_package(self):
        for package, deb in self.debs.items():
            with self.subTest(package=package):
                member = f"./usr/share/doc/{package}/changelog.Debian.gz"
                data = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True,
                                      check=True).stdout
                tar = subprocess.run(["tar", "-xOf", "-", member], input=data, capture_output=True,
                                     check=True).stdout
                text = gzip.decompress(tar).decode("utf-8")
                first = text.splitlines()[0]
                version = control_fields(deb)["Version"]
                self.assertEqual(first, f"{package} ({version}) unstable; urgency=medium")
                self.assertRegex(text, r"(?m)^ -- .+ <.+@.+>  [A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} "
                                       r"\d{4} \d{2}:\d{2}:\d{2} [+-]\d{4}$")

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
        "pelorin": {
            # The help document lies beside the executable, where the game's
            # Help menu opens it.
            "package-contains-documentation-outside-usr-share-doc",
            # CPack strips the executable with plain strip, which keeps the
            # compiler's version strings.
            "binary-has-unneeded-section",
        },
        # The texts are the game's data, in the folder it shares, not
        # documentation.
        "pelorin-texts": {"package-contains-documentation-outside-usr-share-doc"},
    }
    # Overrides the packages carry, each with its reason in the file.
    ACCEPTED_OVERRIDES = {
        "pelorin": {"initial-upload-closes-no-bugs"},
        "pelorin-texts": {"initial-upload-closes-no-bugs", "national-encoding"},
    }

    def lintian(self, *options):
        """lintian's tags on both packages by package and kind (E, W, I, O),
        and its result."""
        result = run(["lintian", "--display-level", ">=info", "--tag-display-limit", "0",
                      *options, *self.debs.values()])
        tags = {package: {} for package in self.PACKAGES}
        for line in result.stdout.splitlines():
            found = re.match(r"([A-Z]): ([a-z0-9.+-]+)(?: \w+)?: ([\w.+-]+)", line)
            if found:
                kind, package, tag = found.groups()
                self.assertIn(package, tags, line)
                tags[package].setdefault(kind, set()).add(tag)
        return tags, result

    def test_lintian_finds_neither_an_error_nor_a_warning_in_either_package(self):
        tags, result = self.lintian("--fail-on", "error,warning")
        report = result.stdout + result.stderr
        for package in self.PACKAGES:
            with self.subTest(package=package):
                self.assertEqual(tags[package].get("E", set()) | tags[package].get("W", set()), set(),
                                 report)
                self.assertLessEqual(tags[package].get("I", set()), self.ACCEPTED_NOTES[package], report)
        self.assertEqual(result.returncode, 0, report)
        # (lintian fails a run that shows overrides, so they are listed apart.)
        overridden, result = self.lintian("--show-overrides")
        for package in self.PACKAGES:
            with self.subTest(package=package):
                self.assertLessEqual(overridden[package].get("O", set()),
                                     self.ACCEPTED_OVERRIDES[package], result.stdout + result.stderr)

    def test_both_install_together_with_dpkg_on_a_root_of_their_own(self):
        root = tempfile.mkdtemp(prefix="pelorin-root-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        admin = os.path.join(root, "var/lib/dpkg")
        for folder in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, folder))
        os.makedirs(os.path.join(root, "var/log"))
        open(os.path.join(admin, "status"), "w").close()
        # The root holds nothing else, so the game's libraries are missing
        # there: dpkg is told to go on, and its complaints are checked.
        result = run(["dpkg", "--root", root, "--force-depends", "--force-not-root", "-i",
                      *self.debs.values()])
        report = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, report)
        unmet = set(re.findall(r"(?m)^ (\S+) depends on (\S+)", report))
        self.assertEqual({package for package, _ in unmet}, {"pelorin"}, report)
        self.assertFalse({needed for _, needed in unmet} & set(self.PACKAGES), report)
        status = run(["dpkg-query", "--root", root, "-W", "-f", "${Package} ${Status}\n"]).stdout
        self.assertEqual(set(status.splitlines()),
                         {f"{package} install ok installed" for package in self.PACKAGES})
        listed = run(["dpkg-query", "--root", root, "-L", "pelorin-texts"]).stdout.splitlines()
        for name in sorted(source_texts()):
            with self.subTest(name=name):
                self.assertIn(f"/usr/{TEXTS_FOLDER}/{name}", listed)
                path = os.path.join(root, "usr", TEXTS_FOLDER, name)
                with open(path, "rb") as installed, \
                        open(os.path.join(ARGS.source, "assets", "texts", name), "rb") as source:
                    self.assertEqual(installed.read(), source.read())
        self.assertTrue(os.path.islink(os.path.join(root, "usr/games/pelorin")))
        self.assertTrue(os.path.isfile(os.path.join(root, "usr/lib/pelorin/pelorin")))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--package", action="store_true")
    ARGS, rest = parser.parse_known_args()
    case = DebianPackage if ARGS.package else InstallLayout
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
