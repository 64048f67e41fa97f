// image: any bytes as a picture file, through the reader loadImage() hands a file's bytes to,
// then drawn on the canvas at its size and scaled: larger, smaller, mirrored, past the edges and
// far past them; afterwards the window must be able to show what it drew (canvas.h). A PNG's
// checksums are made right first, so that the fuzzer's changes reach the decoder rather than
// stopping at the check (which the kit's own tests cover).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "core/image.h"
#include "drawkit/drawkit.h"
#include "input.h"

namespace dk = drawkit;

namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// Rewrites the checksum of every whole chunk of a PNG file.
void fixChecksums(std::vector<std::uint8_t>& file) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin())) return;
    for (std::size_t at = 8; file.size() - at >= 12;) {
        const std::uint32_t length = std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 |
                                     std::uint32_t(file[at + 2]) << 8 | file[at + 3];
        if (file.size() - at - 12 < length) return;
        const std::uint32_t crc = crc32(&file[at + 4], length + 4);
        std::uint8_t* out = &file[at + 8 + length];
        out[0] = std::uint8_t(crc >> 24);
        out[1] = std::uint8_t(crc >> 16);
        out[2] = std::uint8_t(crc >> 8);
        out[3] = std::uint8_t(crc);
        at += 12 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    fixChecksums(file);
    std::string error;
    const dk::Image image = dk::decodeImage(file.data(), file.size(), error);
    if (image.empty() == error.empty()) fuzz::broken("a picture with a reason, or no picture and no reason");
    if (image.empty()) return 0;
    const int w = image.width(), h = image.height();
    if (w < 1 || h < 1 || w > dk::kMaxImageSide || h > dk::kMaxImageSide) fuzz::broken("a picture of a size the kit refuses");
    if (image.pixel(w, 0) || image.pixel(0, h) || image.pixel(-1, -1)) fuzz::broken("a pixel outside the picture");
    image.pixel(w - 1, h - 1);

    fuzz::Canvas canvas;
    dk::drawImage(image, -3, 7);
    dk::drawImage(image, 40.9, 99.5);
    dk::drawImage(image, 10, 5, 150, 80);
    dk::drawImage(image, 160, 95, -157, -93);
    dk::drawImage(image, 1, 2, 3, 2);
    dk::drawImage(image, -1e9, 20, 2e9, 1);
    dk::drawImage(image, 170, -1e308, 1e308, 1e308);
    canvas.check();
    return 0;
}
