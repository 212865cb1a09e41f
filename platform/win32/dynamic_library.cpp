/*
 * Wraps LoadLibraryA, GetProcAddress and FreeLibrary around one handle, null while nothing is
 * loaded; open releases the former library first.
 */
#include "platform/dynamic_library.h"

#include <windows.h>

namespace varnek::platform {

bool DynamicLibrary::open(const std::string& path) {
    close();
    handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    if (!handle_) error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return handle_ != nullptr;
}

void DynamicLibrary::close() {
    if (handle_) FreeLibrary(reinterpret_cast<HMODULE>(handle_));
    // Cleared so that a second close, or the destructor after it, does not free the library twice.
    handle_ = nullptr;
}

void* DynamicLibrary::symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name)) : nullptr;
}

}  // namespace varnek::platform
