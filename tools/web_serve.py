#!/usr/bin/env python3
"""Serves a folder of web pages on the loopback:  web_serve.py FOLDER PORT

As python3 -m http.server does, with the .wasm files' own Content-Type (a browser compiles a
page's WebAssembly as it arrives only with application/wasm), and the .html, .js and .wasm
files gzip-compressed for a browser that accepts it, each compressed once and kept."""
import functools
import gzip
import http.server
import io
import os
import sys

COMPRESSED = {".html", ".js", ".wasm"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html"}
    cache = {}  # path -> (modification time, size, gzip bytes)

    def accepts_gzip(self):
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = part.strip().partition(";")
            if name.strip().lower() in ("gzip", "*") and params.replace(" ", "") not in ("q=0", "q=0.0"):
                return True
        return False

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.splitext(path)[1] not in COMPRESSED or not os.path.isfile(path) or not self.accepts_gzip():
            return super().send_head()
        try:
            info = os.stat(path)
            kept = self.cache.get(path)
            if not kept or kept[:2] != (info.st_mtime_ns, info.st_size):
                with open(path, "rb") as f:
                    kept = (info.st_mtime_ns, info.st_size, gzip.compress(f.read(), 9, mtime=0))
                self.cache[path] = kept
        except OSError:
            self.send_error(404, "File not found")
            return None
        body = kept[2]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(info.st_mtime))
        self.end_headers()
        return io.BytesIO(body)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: web_serve.py FOLDER PORT")
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Serving {folder} on http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
