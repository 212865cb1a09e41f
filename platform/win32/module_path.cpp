/*
 * Finds the module from an address inside it, then asks Windows for that module's file name.
 */
#include "platform/module_path.h"

#include <windows.h>

namespace varnek::platform {

std::string modulePathOf(const void* address) {
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT takes no reference, so there is no handle to free afterwards.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
        return {};
    char path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(path, length);
}

char pathSeparator() { return '\\'; }

}  // namespace varnek::platform
