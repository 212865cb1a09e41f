/*
 * Reads the ini file line by line on each call, with nothing kept between calls. Lines are
 * trimmed, a header switches inSection on or off, and the first matching key inside the section
 * ends the scan. A file that cannot be opened skips the loop, so the default is answered.
 */
#include "platform/ini_file.h"

#include <strings.h>

#include <cstdlib>
#include <fstream>

namespace varnek::platform {
namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool sameWord(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

std::string iniFolder() {
    if (const char* folder = std::getenv("VARNEK_INI_DIR"); folder && *folder) return folder;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/varnek";
}

std::string readIniString(const std::string& file, const char* section, const char* key, const char* defaultValue,
                          size_t maxCharacters) {
    const std::string path = file.find('/') == std::string::npos ? iniFolder() + "/" + file : file;
    std::string value = defaultValue ? defaultValue : "";
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    while (in && std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // For "[ Varnek ] x" close is 9, so the name is the 8 characters after the bracket,
            // trimmed to "Varnek"; a header without a closing bracket ends the current section.
            inSection = close != std::string::npos && sameWord(trimmed(line.substr(1, close - 1)), section);
            continue;
        }
        const size_t equals = line.find('=');
        if (inSection && equals != std::string::npos && sameWord(trimmed(line.substr(0, equals)), key)) {
            value = trimmed(line.substr(equals + 1));
            break;
        }
    }
    // The limit also cuts a default that is too long.
    if (value.size() > maxCharacters) value.resize(maxCharacters);
    return value;
}

}  // namespace varnek::platform
