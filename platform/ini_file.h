// Reading a key of an ini file ("[Section]" headers, "Key=Value" lines), as the host's
// configuration and the engine folder's Engines.ini are kept.
//
// A file named without a folder lives in the system's place for ini files: on Windows the
// system's own, on other systems the folder $VARNEK_INI_DIR when set, else ~/.config/varnek.
#pragma once

#include <cstddef>
#include <string>

namespace varnek::platform {

// The folder where ini files named without a folder are kept (no trailing separator).
std::string iniFolder();
// The value of key in section of file (section and key compared without regard to case, the
// value without the blanks around it), at most maxCharacters long; defaultValue when the file,
// section or key is missing.
std::string readIniString(const std::string& file, const char* section, const char* key, const char* defaultValue,
                          size_t maxCharacters);

}  // namespace varnek::platform
