// The count arguments of the command-line tools (depths, threads): plain decimal digits only (no
// sign, no blanks), within 1 and a most.
#pragma once

#include <cstdlib>
#include <cstring>

namespace varnek {

// A count within 1..most (at most three digits).
inline bool readCountArgument(const char* text, int most, int& count) {
    const size_t length = std::strlen(text);
    if (length == 0 || length > 3 || std::strspn(text, "0123456789") != length) return false;
    const int value = std::atoi(text);
    if (value < 1 || value > most) return false;
    count = value;
    return true;
}

inline bool readDepthArgument(const char* text, int maxDepth, int& depth) {
    return std::strlen(text) <= 2 && readCountArgument(text, maxDepth, depth);
}

}  // namespace varnek
