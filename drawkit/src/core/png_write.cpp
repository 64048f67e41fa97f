// writePng on every platform: the canvas's XRGB rows as 8-bit RGB, through stb_image_write.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/canvas.h"
#include "core/stb.h"

namespace drawkit {

// Encodes the whole picture in memory before opening path, so a failed encoding leaves an existing
// file there untouched.
bool writePng(const char* path, const std::uint32_t* pixels, int width, int height, int stride,
              std::string& error) {
    // Widened before multiplying, so that a large picture's byte count doesn't overflow int.
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    unsigned char* o = rgb.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows start stride words apart, so words past width are skipped; the shifts below
            // drop the top byte.
            const std::uint32_t p = pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x)];
            *o++ = static_cast<unsigned char>(p >> 16);
            *o++ = static_cast<unsigned char>(p >> 8);
            *o++ = static_cast<unsigned char>(p);
        }
    std::vector<unsigned char> file;
    // Appends, so the file comes out whole however many pieces the encoder hands over.
    const bool encoded = stb::encodePng(rgb.data(), width, height, width * 3, [](void* context, void* data, int size) {
        auto& out = *static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }, &file);
    if (!encoded) {
        error = std::string("cannot write ") + path + ": the picture could not be encoded";
        return false;
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        error = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Saved now, since fclose may overwrite errno before the message is built.
    const int writeErrno = errno;
    // Closing flushes buffered bytes, so a full disk may show only here; it runs after a failed
    // write too, to release the handle.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = std::string("cannot write ") + path + ": " + std::strerror(written ? errno : writeErrno);
        std::remove(path);  // no half-written picture left behind
        return false;
    }
    return true;
}

}  // namespace drawkit
