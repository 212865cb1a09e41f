#include "adapter/resources/logo.h"

#include <cstdlib>

namespace varnek::adapter {
namespace {

struct Colour {
    uint8_t red, green, blue;
};
constexpr Colour BACKGROUND{24, 32, 48}, FRAME{200, 170, 90}, LETTER{236, 228, 210}, SQUARE_DARK{70, 90, 120};

void paint(LogoImage& image, int x, int y, Colour c) {
    // Row 0 of the stored pixels is the bottom row of the picture.
    uint8_t* at = image.pixels + (LOGO_HEIGHT - 1 - y) * LOGO_STRIDE + x * 3;
    at[0] = c.blue, at[1] = c.green, at[2] = c.red;
}

LogoImage draw() {
    LogoImage image{LOGO_WIDTH, LOGO_HEIGHT, LOGO_BITS, LOGO_STRIDE, {}};
    for (int y = 0; y < LOGO_HEIGHT; ++y) {
        for (int x = 0; x < LOGO_WIDTH; ++x) {
            Colour c = BACKGROUND;
            // A row of board squares along the bottom.
            if (y >= 58 && y < 66 && x >= 9 && x < 121 && ((x - 9) / 8) % 2 == 0) c = SQUARE_DARK;
            // The letter V: two strokes meeting at the bottom centre.
            const int fromCentre = std::abs(x - LOGO_WIDTH / 2);
            const int strokeX = (52 - y) * 2 / 3;  // distance of the stroke from the centre at this height
            if (y >= 8 && y <= 52 && std::abs(fromCentre - strokeX) <= 3) c = LETTER;
            // A two-pixel frame.
            if (x < 2 || y < 2 || x >= LOGO_WIDTH - 2 || y >= LOGO_HEIGHT - 2) c = FRAME;
            paint(image, x, y, c);
        }
    }
    return image;
}

}  // namespace

const LogoImage& drawnLogo() {
    static const LogoImage image = draw();
    return image;
}

}  // namespace varnek::adapter
