"""tools/web_serve.py: the pages' files gzip-compressed for a browser that accepts it, as they
are for one that does not, .wasm as application/wasm, nothing outside the folder."""
import gzip
import os
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web_serve.py")


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = os.path.join(cls.folder.name, "site")
        os.mkdir(root)
        cls.files = {"page.html": b"<!doctype html><p>page</p>" * 40, "page.js": b"var x = 1;\n" * 300,
                     "page.wasm": b"\0asm\1\0\0\0" + bytes(range(256)) * 16, "note.txt": b"plain text, never compressed\n"}
        for name, data in cls.files.items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
        with open(os.path.join(cls.folder.name, "secret.txt"), "wb") as f:
            f.write(b"outside")
        cls.server = subprocess.Popen([sys.executable, SERVER, root, "0"], stdout=subprocess.PIPE, text=True)
        cls.base = cls.server.stdout.readline().split(" on ")[1].split()[0]

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait()
        cls.server.stdout.close()
        cls.folder.cleanup()

    def fetch(self, name, encoding=None):
        request = urllib.request.Request(self.base + name, headers={"Accept-Encoding": encoding} if encoding else {})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.headers, answer.read()

    def test_compressed_where_accepted_and_the_same_bytes(self):
        cases = [("page.html", "text/html", "gzip, deflate, br", True), ("page.js", "text/javascript", "gzip", True),
                 ("page.wasm", "application/wasm", "br;q=1, gzip;q=0.8", True),
                 ("page.wasm", "application/wasm", None, False), ("page.wasm", "application/wasm", "gzip;q=0", False),
                 ("page.js", "text/javascript", "br", False), ("note.txt", "text/plain", "gzip", False)]
        for name, kind, accepted, compressed in cases:
            with self.subTest(name=name, accepted=accepted):
                headers, body = self.fetch(name, accepted)
                self.assertEqual(headers["Content-Type"].split(";")[0], kind)
                self.assertEqual(headers.get("Content-Encoding"), "gzip" if compressed else None)
                self.assertEqual(int(headers["Content-Length"]), len(body))
                self.assertEqual(gzip.decompress(body) if compressed else body, self.files[name])
                if compressed:
                    self.assertLess(len(body), len(self.files[name]))

    def test_nothing_outside_the_folder_and_missing_files_are_404(self):
        for name in ("../secret.txt", "%2e%2e/secret.txt", "missing.wasm"):
            with self.subTest(name=name):
                try:
                    _, body = self.fetch(name, "gzip")
                except urllib.error.HTTPError as error:
                    self.assertEqual(error.code, 404)
                else:
                    self.assertNotIn(b"outside", body)


if __name__ == "__main__":
    unittest.main()
