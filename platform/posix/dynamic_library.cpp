/*
 * Wraps dlopen, dlsym and dlclose around one handle, null while nothing is loaded; open releases
 * the former library first.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace varnek::platform {

bool DynamicLibrary::open(const std::string& path) {
    close();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror may answer null, and a std::string cannot be built from that.
        const char* why = dlerror();
        error_ = why ? why : "cannot load " + path;
    }
    return handle_ != nullptr;
}

void DynamicLibrary::close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace varnek::platform
