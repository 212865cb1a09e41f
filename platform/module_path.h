// The file path of the module (executable or shared library) that contains a given address.
#pragma once

#include <string>

namespace varnek::platform {

// The path of the module holding `address` (a function of that module), or an empty text.
std::string modulePathOf(const void* address);
// The separator between folders in a path on this system.
char pathSeparator();

}  // namespace varnek::platform
