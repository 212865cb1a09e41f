/*
 * Finds the engine library and fills the table through which the front end calls it. The path
 * comes from the running program's own location; the lookup works on a library that is already
 * loaded. The table may be used only after the lookup answers an empty text, and only while that
 * library stays loaded.
 */
#include "uci/engine_functions.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <limits.h>
#include <unistd.h>
#endif

#include "platform/dynamic_library.h"

namespace varnek::uci {

namespace {

template <typename Function>
bool resolve(const platform::DynamicLibrary& library, const char* name, Function& slot) {
    // The cast checks no signature, so the library must be built from matching declarations.
    slot = reinterpret_cast<Function>(library.symbol(name));
    return slot != nullptr;
}

}  // namespace

std::string bindEngineFunctions(const platform::DynamicLibrary& library, EngineFunctions& f) {
// The member name gives both slot and export: Init looks up "VarnekInit". The first failure
// returns, leaving later slots unfilled.
#define VARNEK_RESOLVE(member)                                                  \
    if (!resolve(library, "Varnek" #member, f.member)) return "Varnek" #member;
    VARNEK_RESOLVE(Init)
    VARNEK_RESOLVE(Quit)
    VARNEK_RESOLVE(SetPosition)
    VARNEK_RESOLVE(SetStartPosition)
    VARNEK_RESOLVE(EnterMove)
    VARNEK_RESOLVE(SetTime)
    VARNEK_RESOLVE(SetInfinite)
    VARNEK_RESOLVE(SetDepth)
    VARNEK_RESOLVE(SetBlitz)
    VARNEK_RESOLVE(SetUsed)
    VARNEK_RESOLVE(Analyse)
    VARNEK_RESOLVE(StopAnalyse)
    VARNEK_RESOLVE(PonderingOff)
    VARNEK_RESOLVE(ClearHashtable)
    VARNEK_RESOLVE(GetVersion)
    VARNEK_RESOLVE(GetAuthor)
    VARNEK_RESOLVE(SetParam)
    VARNEK_RESOLVE(GetParamList)
#undef VARNEK_RESOLVE
    return {};
}

std::string engineLibraryBesideProgram() {
    std::string program;
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    program.assign(path, length);
    const size_t slash = program.find_last_of("\\/");
#else
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink writes no terminating zero and answers -1 on failure, so the length decides what is
    // taken.
    if (length > 0) program.assign(path, static_cast<size_t>(length));
    const size_t slash = program.find_last_of('/');
#endif
    // An empty path has no slash either and falls back to the current folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
    return folder + "/Varnek.dll";
}

}  // namespace varnek::uci
