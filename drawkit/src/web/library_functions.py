#!/usr/bin/env python3
"""The drawing libraries' functions that a page holds, one name a line, for ASYNCIFY_REMOVE:
    library_functions.py NM PAGE.wasm OUTPUT ARCHIVE...
PAGE.wasm is a page linked with --profiling-funcs, so that its name section names its functions;
the archives' functions are read with NM. ASYNCIFY instruments every function that makes an
indirect call, and Cairo, pixman and FreeType make them everywhere; none of them can reach a
pause of the kit (the only functions of the kit's they call back are destroy functions), so
none needs it. Only the names the page holds are listed: emscripten warns of every other."""
import subprocess
import sys


def leb128(data, i):
    value = shift = 0
    while True:
        byte = data[i]
        i += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, i


def wasm_function_names(path):
    """The function names of a WebAssembly module's name section."""
    data = open(path, "rb").read()
    i, names = 8, set()
    while i < len(data):
        kind = data[i]
        size, i = leb128(data, i + 1)
        end = i + size
        if kind == 0:
            length, j = leb128(data, i)
            if data[j:j + length] == b"name":
                j += length
                while j < end:
                    sub, j = leb128(data, j)
                    sub_size, j = leb128(data, j)
                    if sub == 1:  # function names
                        count, k = leb128(data, j)
                        for _ in range(count):
                            _, k = leb128(data, k)
                            length, k = leb128(data, k)
                            names.add(data[k:k + length].decode("utf-8", "replace"))
                            k += length
                    j += sub_size
        i = end
    return names


def archive_functions(nm, archive):
    out = subprocess.run([nm, "--defined-only", archive], capture_output=True, text=True, check=True).stdout
    return {f[2] for f in (line.split() for line in out.splitlines()) if len(f) == 3 and f[1] in "Tt"}


def main():
    if len(sys.argv) < 5:
        sys.exit("usage: library_functions.py NM PAGE.wasm OUTPUT ARCHIVE...")
    nm, page, output, archives = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    held = wasm_function_names(page)
    if not held:
        sys.exit(f"{page} has no function names: link it with --profiling-funcs")
    listed = sorted(set().union(*(archive_functions(nm, a) for a in archives)) & held)
    if not listed:
        sys.exit(f"{page} holds none of the functions of {' '.join(archives)}")
    with open(output, "w") as f:
        f.write("".join(name + "\n" for name in listed))


if __name__ == "__main__":
    main()
