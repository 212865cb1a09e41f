/*
 * Leaves the search and the parsing to the Windows profile functions, which look in the Windows
 * folder for a file named without a path.
 */
#include "platform/ini_file.h"

#include <windows.h>

#include <vector>

namespace varnek::platform {

std::string iniFolder() {
    char folder[MAX_PATH + 1];
    const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    return length && length < MAX_PATH ? std::string(folder, length) : std::string();
}

std::string readIniString(const std::string& file, const char* section, const char* key, const char* defaultValue,
                          size_t maxCharacters) {
    // One character more than the limit, since the size passed to Windows counts the closing zero.
    std::vector<char> value(maxCharacters + 1, '\0');
    GetPrivateProfileStringA(section, key, defaultValue ? defaultValue : "", value.data(),
                             static_cast<DWORD>(value.size()), file.c_str());
    return value.data();
}

}  // namespace varnek::platform
