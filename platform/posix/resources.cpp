/*
 * Replaces the dialog with one line on stderr; the null handle tells the caller there is nothing
 * to close.
 */
#include "platform/resources.h"

#include <cstdio>

namespace varnek::platform {

void* showModelessDialog(const void*, int, const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return nullptr;
}

void closeDialog(void*) {}

void* loadBitmapResource(const void*, int) { return nullptr; }

}  // namespace varnek::platform
