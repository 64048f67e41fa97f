// Reading a whole file the program named, for the kit's readers of pictures and sounds.
#pragma once

#include <string>
#include <vector>

namespace drawkit {

// Reads the file at path (UTF-8 on Linux, the C runtime's code page on Windows) into bytes.
// "" or why it cannot: no such file, a folder, not a regular file, over 2 GiB, unreadable.
std::string readWholeFile(const char* path, std::vector<unsigned char>& bytes);

}  // namespace drawkit
