// The logo bitmap the Windows resources carry (adapter/resources/logo.bmp) is the picture the
// adapter draws where there are no resources: 130 x 73, 24-bit, the same pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "adapter/resources/logo.h"

namespace varnek::test {
namespace {

// Little-endian: the loop starts at the highest byte and shifts it up, so the bytes 36 00 00 00
// give 0x36 = 54. Without the cast, a byte of 0x80 or more could be sign-extended where char is
// signed. The caller makes sure that at + 3 lies inside the data.
uint32_t word32(const std::string& data, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
}
uint32_t word16(const std::string& data, size_t at) {
    return static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8;
}

TEST(LogoBitmap, TheResourceFileIsTheDrawnLogo) {
    std::ifstream in(std::string(VARNEK_SOURCE_DIR) + "/adapter/resources/logo.bmp", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    constexpr size_t FILE_HEADER = 14, INFO_HEADER = 40;
    // Stops the test on a missing or short file, because the header reads below use fixed offsets
    // within these 54 bytes.
    ASSERT_GE(file.size(), FILE_HEADER + INFO_HEADER);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(word32(file, 2), file.size());
    const uint32_t pixelsAt = word32(file, 10);
    EXPECT_EQ(word32(file, 14), INFO_HEADER);
    EXPECT_EQ(static_cast<int32_t>(word32(file, 18)), adapter::LOGO_WIDTH);
    EXPECT_EQ(static_cast<int32_t>(word32(file, 22)), adapter::LOGO_HEIGHT);  // positive: rows bottom-up
    EXPECT_EQ(word16(file, 26), 1u);                                        // planes
    EXPECT_EQ(static_cast<int>(word16(file, 28)), adapter::LOGO_BITS);
    EXPECT_EQ(word32(file, 30), 0u);  // uncompressed
    const adapter::LogoImage& drawn = adapter::drawnLogo();
    // Has to hold before the memcmp, which reads that many bytes from pixelsAt. The format pads
    // rows to four bytes: 130 pixels take 390 bytes, stored as 392, so 73 rows make 28616.
    ASSERT_EQ(file.size(), pixelsAt + sizeof drawn.pixels);
    EXPECT_EQ(std::memcmp(file.data() + pixelsAt, drawn.pixels, sizeof drawn.pixels), 0);
}

}  // namespace
}  // namespace varnek::test
