// The depth argument of the command-line tools: plain decimal digits only (no sign, no blanks),
// within 1..maxDepth.
#pragma once

#include <cstdlib>
#include <cstring>

namespace varnek {

inline bool readDepthArgument(const char* text, int maxDepth, int& depth) {
    const size_t length = std::strlen(text);
    if (length == 0 || length > 2 || std::strspn(text, "0123456789") != length) return false;
    const int value = std::atoi(text);
    if (value < 1 || value > maxDepth) return false;
    depth = value;
    return true;
}

}  // namespace varnek
