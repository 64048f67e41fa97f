// The console's glyphs through GDI: each one drawn white on black into a DIB section, read back
// as a coverage mask.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/cp1251.h"
#include "windows/gdi_font.h"
#include "windows/gdi.h"
#include "core/glyphs.h"

namespace drawkit {
namespace {

// Rasterises one CP1251 character at a time with GDI and hands back a mask of one byte per pixel.
// make() runs setUp(), which creates the font and measures its advance; setArea() must then
// succeed before render(), since it makes the bitmap and gives its DC the font, colour and
// alignment that render() relies on. The mask belongs to the object, so each render() overwrites
// the one returned before.
class GdiGlyphs final : public GlyphRenderer {
  public:
    ~GdiGlyphs() override {
        // GDI does not delete a font that is still selected into a DC, so a stock font takes its
        // place first.
        if (dib_.dc) gdi::SelectObject(dib_.dc, gdi::GetStockObject(SYSTEM_FONT));
        if (font_) gdi::DeleteObject(font_);
    }

    bool setUp(const Font& font, double size, std::string& error) {
        font_ = createFont(font, int(std::lround(size)));
        HDC probe = gdi::CreateCompatibleDC(nullptr);
        if (!font_ || !probe) {
            if (probe) gdi::DeleteDC(probe);
            error = "cannot make the console font " + font.name();
            return false;
        }
        const HGDIOBJ previous = gdi::SelectObject(probe, font_);
        SIZE digit{};
        // The width of one digit serves as the advance for the whole font, which suits fixed-pitch
        // faces.
        gdi::GetTextExtentPoint32W(probe, L"0", 1, &digit);
        gdi::SelectObject(probe, previous);
        gdi::DeleteDC(probe);
        advance_ = digit.cx;
        return true;
    }

    double advance() const override { return advance_; }

    bool setArea(int width, int height, std::string& error) override {
        if (!dib_.make(width, height, error)) return false;
        width_ = width;
        height_ = height;
        mask_.assign(std::size_t(width) * height, 0);
        gdi::SelectObject(dib_.dc, font_);
        gdi::SetBkMode(dib_.dc, TRANSPARENT);
        gdi::SetTextColor(dib_.dc, RGB(255, 255, 255));
        gdi::SetTextAlign(dib_.dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
        return true;
    }

    const unsigned char* render(unsigned char cp1251, int x, int y, int& stride) override {
        std::memset(dib_.bits, 0, std::size_t(width_) * height_ * 4);
        const wchar_t ch = wchar_t(cp1251ToUnicode(cp1251));
        gdi::TextOutW(dib_.dc, x, y, &ch, 1);
        // GDI may batch drawing calls, so they must be completed before the bitmap's memory is
        // read directly.
        gdi::GdiFlush();
        for (std::size_t i = 0; i < mask_.size(); ++i) mask_[i] = static_cast<unsigned char>(dib_.bits[i] >> 8);
        stride = width_;
        return mask_.data();
    }

  private:
    HFONT font_ = nullptr;
    double advance_ = 0;
    Dib dib_;
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> mask_;
};

}  // namespace

std::unique_ptr<GlyphRenderer> GlyphRenderer::make(const Font& font, double size, std::string& error) {
    auto glyphs = std::make_unique<GdiGlyphs>();
    if (!glyphs->setUp(font, size, error)) return nullptr;
    return glyphs;
}

}  // namespace drawkit
