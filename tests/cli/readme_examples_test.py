#!/usr/bin/env python3
"""The README's examples still run: each command-line example over a small tree made here,
where it must find what it was written to find; the sweep of many hosts' example against the
playbook and the role's settings; every file the README links to or names as a path.

    readme_examples_test.py CLI SOURCE_DIR
"""

import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = None
SOURCE = None
PROGRAM = "quillmoor-tessaly-cli"


def readme():
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as file:
        return file.read()


def shell_commands(text):
    """Each command of the README's ```sh blocks, continuation lines joined."""
    commands = []
    for block in re.findall(r"```sh\n(.*?)```", text, re.S):
        for command in block.replace("\\\n", " ").splitlines():
            if command.strip():
                commands.append(command.strip())
    return commands


class ReadmeExamples(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="readme-examples-")
        self.addCleanup(shutil.rmtree, self.work)
        # The tree every example searches in place of the folder it names: an installer, an
        # unsigned program, a file on the list and one only a rule matches.
        self.tree = os.path.join(self.work, "tree")
        os.makedirs(os.path.join(self.tree, "programs"))
        with open(os.path.join(self.tree, "setup-tool.exe"), "wb") as file:
            file.write(b"an installer")
        shutil.copy(os.path.join(SOURCE, "tests", "fixtures", "version", "normal.exe"),
                    os.path.join(self.tree, "programs", "unsigned.exe"))
        known_bad = b"known bad content\n"
        with open(os.path.join(self.tree, "dropped.bin"), "wb") as file:
            file.write(known_bad)
        with open(os.path.join(self.tree, "beacon.dat"), "wb") as file:
            file.write(b"padding BEACON-MARKER padding\n")
        with open(os.path.join(self.work, "known-bad.sha256"), "w") as file:
            file.write(hashlib.sha256(known_bad).hexdigest() + "  dropped.bin\n")
        os.makedirs(os.path.join(self.work, "rules"))
        with open(os.path.join(self.work, "rules", "beacon.yar"), "w") as file:
            file.write('rule beacon { strings: $m = "BEACON-MARKER" condition: $m }\n')

    def run_example(self, command):
        """Runs one example with the folder it names replaced by the test's tree; returns the
        standard output (or what it sent to a file) and the exit status."""
        words = shlex.split(command)
        self.assertEqual(words[0], PROGRAM, command)
        output_file = None
        if ">" in words:
            at = words.index(">")
            output_file = os.path.join(self.work, words[at + 1])
            words = words[:at]
        self.assertTrue(words[-1].startswith("/"), f"the example's last word is its folder: {command}")
        words = [CLI] + words[1:-1] + ["--quiet", self.tree]
        done = subprocess.run(words, cwd=self.work, capture_output=True, text=True, timeout=120)
        output = done.stdout
        if output_file:
            with open(output_file, "w") as file:
                file.write(output)
        return output, done.returncode, done.stderr

    def test_command_line_examples_find_what_they_say(self):
        examples = [c for c in shell_commands(readme()) if c.startswith(PROGRAM)]
        self.assertGreaterEqual(len(examples), 3)
        for command in examples:
            with self.subTest(command=command):
                output, status, errors = self.run_example(command)
                self.assertEqual(status, 0, f"{command}\n{errors}")
                found = output.splitlines()
                if "--format json" in command:
                    records = [json.loads(line) for line in found]
                    found = [r["path"] for r in records if r.get("type", "match") == "match"]
                    if "--summary" in command:
                        self.assertTrue(records[-1]["complete"], command)
                names = sorted(os.path.basename(path) for path in found)
                if "--digest-list" in command:
                    self.assertIn("dropped.bin", names, command)
                if "--yara" in command:
                    self.assertIn("beacon.dat", names, command)
                if "--signature" in command:
                    self.assertEqual(names, ["unsigned.exe"], command)
                if "--string 'setup*'" in command:
                    self.assertEqual(names, ["setup-tool.exe"], command)

    def test_sweep_example_names_the_playbook_and_its_settings(self):
        examples = [c for c in shell_commands(readme()) if c.startswith("ansible-playbook")]
        self.assertTrue(examples)
        defaults = os.path.join(SOURCE, "deploy", "ansible", "roles", "tessaly_sweep",
                                "defaults", "main.yml")
        with open(defaults) as file:
            settings = file.read()
        for command in examples:
            words = shlex.split(command)
            playbooks = [w for w in words if w.endswith(".yml")]
            self.assertTrue(playbooks, command)
            for playbook in playbooks:
                self.assertTrue(os.path.isfile(os.path.join(SOURCE, playbook)), playbook)
            for at, word in enumerate(words):
                if word == "-e":
                    name = words[at + 1].split("=", 1)[0]
                    self.assertIn(name, settings, f"{name} is no setting of the role")

    def test_presets_and_paths_it_names_exist(self):
        text = readme()
        with open(os.path.join(SOURCE, "CMakePresets.json")) as file:
            presets = json.load(file)
        names = {p["name"] for kind in presets.values() if isinstance(kind, list)
                 for p in kind if isinstance(p, dict) and "name" in p}
        for preset in re.findall(r"--preset ([\w-]+)", text):
            self.assertIn(preset, names)
        links = re.findall(r"\]\(([^)#]+)\)", text)
        self.assertTrue(links)
        for target in links:
            self.assertTrue(os.path.exists(os.path.join(SOURCE, target)), target)
        for path in re.findall(r"`((?:tools|scan|cli|deploy|docs|bench|platform|fileinfo|"
                               r"results|ui|run)/[\w./-]*)`", text):
            self.assertTrue(os.path.exists(os.path.join(SOURCE, path.rstrip("/"))), path)


if __name__ == "__main__":
    CLI, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
