/*
 * Loads a regular file into memory in one read, after checking its kind and size so that a refusal
 * can say why.
 */
#include "core/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace drawkit {

std::string readWholeFile(const char* path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::path(path);
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    const std::uintmax_t length = std::filesystem::file_size(file, ec);
    if (ec) return "cannot read its size";
    if (length > 0x7FFFFFFF) return "too large a file";
    FILE* f = std::fopen(path, "rb");
    if (!f) return std::string("cannot open it: ") + std::strerror(errno);
    bytes.resize(std::size_t(length));
    // An empty file skips the read, as an empty vector's data() may be null; it then succeeds with
    // no bytes.
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    // A file that shrank since its size was taken gives a short count and fails here.
    const bool failed = got != bytes.size() || std::ferror(f);
    std::fclose(f);
    if (failed) {
        bytes.clear();
        return "cannot read it";
    }
    return "";
}

}  // namespace drawkit
