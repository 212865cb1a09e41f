// The engine's logo, drawn by the adapter itself where there are no Windows resources: a
// 130 x 73 image of 24-bit pixels, stored as a device-independent bitmap stores them (rows
// bottom-up, blue-green-red bytes, each row padded to a multiple of 4 bytes).
#pragma once

#include <cstdint>

namespace varnek::adapter {

inline constexpr int LOGO_WIDTH = 130, LOGO_HEIGHT = 73, LOGO_BITS = 24;
inline constexpr int LOGO_STRIDE = (LOGO_WIDTH * 3 + 3) / 4 * 4;

struct LogoImage {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t stride;  // bytes per row
    uint8_t pixels[LOGO_STRIDE * LOGO_HEIGHT];
};

// Drawn on first use; the same image on every call.
const LogoImage& drawnLogo();

// The window shown while the tablebases are prepared.
inline constexpr int INIT_DIALOG_RESOURCE = 101, LOGO_RESOURCE = 102;
inline constexpr const char* INIT_DIALOG_CAPTION = "Merovant";
inline constexpr const char* INIT_DIALOG_TEXT = "Initialisiere Tablebases...";

}  // namespace varnek::adapter
