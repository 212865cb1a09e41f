// Ini files through the platform's reader: the input is written as an ini file, and the keys
// the adapter reads (and a few of odd spelling) are looked up in it, with several length
// limits; then the tablebase settings are read from it as the host's ini file.
//
// Checked: a value is never longer than its limit and never keeps blanks around it; a key that
// is not in the file gives the default.
#include <fstream>
#include <string>

#include "adapter/tablebase/tablebase_access.h"
#include "platform/ini_file.h"
#include "tests/fuzz/targets/fuzz_support.h"
#include "tests/fuzz/targets/fuzz_targets.h"

namespace varnek::fuzz {
namespace {

constexpr const char* TARGET = "ini_texts";
constexpr const char* DEFAULT_VALUE = "(none)";

struct Key {
    const char* section;
    const char* key;
};
constexpr Key KEYS[] = {
    {"Varnek", "LogFile"}, {"Tablebase", "Path"}, {"Tablebase", "CacheSizeKB"},
    {"", ""},              {"a b", "c"},         {"Varnek", "Log File"},
};
constexpr size_t LIMITS[] = {0, 1, 7, 510};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string checkValue(const std::string& value, size_t limit) {
    if (value.size() > limit) return "value longer than " + std::to_string(limit);
    if (value == std::string(DEFAULT_VALUE).substr(0, limit)) return "";
    if (!value.empty() && (isBlank(value.front()) || (value.size() < limit && isBlank(value.back()))))
        return "value with blanks around it: \"" + value + "\"";
    return "";
}

}  // namespace

int iniTexts(const uint8_t* data, size_t size) {
    const std::string folder = emptyFolder("ini");
    const std::string path = folder + "/Dravolis.ini";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    for (const Key& k : KEYS) {
        for (const size_t limit : LIMITS) {
            const std::string value = platform::readIniString(path, k.section, k.key, DEFAULT_VALUE, limit);
            if (std::string fault = checkValue(value, limit); !fault.empty())
                return reportFault(TARGET, std::string(k.section) + "/" + k.key + ": " + fault);
        }
    }
    const std::string missing = platform::readIniString(folder + "/absent.ini", "Varnek", "LogFile", DEFAULT_VALUE, 510);
    if (missing != DEFAULT_VALUE) return reportFault(TARGET, "a missing file gave \"" + missing + "\"");

    ScopedEnvironment iniFolder("VARNEK_INI_DIR", folder);
    const adapter::TablebaseSettings settings = adapter::readTablebaseSettings(folder + "/");
    if (settings.cacheKilobytes < 1024) return reportFault(TARGET, "cache below its floor");
    if (settings.path.empty()) return reportFault(TARGET, "empty tablebase path");
    return 0;
}

}  // namespace varnek::fuzz
