"""tests/list_cases.py: the cases CMake makes tests of, read from a script's text."""

import os
import subprocess
import sys
import tempfile
import unittest

LISTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "list_cases.py")

SCRIPT = '''
import unittest
import helpers  # not importable here: the script is read, never run
raise SystemExit("run")


class Base(helpers.WindowTest):
    def test_b_shared(self):
        pass

    def setUp(self):
        pass


class Plain(Base):
    def test_z_own(self):
        def test_nested():
            pass

    async def test_a_async(self):
        pass

    def helper_test(self):
        pass


class NoTests(unittest.TestCase):
    def check(self):
        pass


class Again(Plain):
    def test_z_own(self):
        pass
'''


def listed(*args):
    with tempfile.NamedTemporaryFile("w", suffix=".py", delete=False) as f:
        f.write(SCRIPT)
    try:
        done = subprocess.run([sys.executable, LISTER, *args, f.name], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, check=False)
    finally:
        os.unlink(f.name)
    return done.returncode, done.stdout.split()


class ListCases(unittest.TestCase):
    def test_methods_their_own_and_inherited_in_the_scripts_order(self):
        # Inherited first, then the class's own; an override is listed once; nested functions,
        # helpers and classes without tests are not cases.
        self.assertEqual(listed(), (0, [
            "Base.test_b_shared",
            "Plain.test_b_shared", "Plain.test_z_own", "Plain.test_a_async",
            "Again.test_b_shared", "Again.test_z_own", "Again.test_a_async"]))

    def test_classes(self):
        self.assertEqual(listed("--classes"), (0, ["Base", "Plain", "Again"]))

    def test_a_script_without_tests_fails_the_configure(self):
        with tempfile.NamedTemporaryFile("w", suffix=".py", delete=False) as f:
            f.write("class Nothing:\n    pass\n")
        try:
            done = subprocess.run([sys.executable, LISTER, f.name], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, check=False)
        finally:
            os.unlink(f.name)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("has no test methods", done.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
