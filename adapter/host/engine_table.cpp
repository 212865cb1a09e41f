/*
 * Connects the adapter to the engine by filling a table of function pointers, either from a
 * library by name or from a table supplied by the caller. Both ways start with unbind(), so an
 * earlier engine is released first and a failed bind() leaves nothing bound.
 */
#include "adapter/host/engine_table.h"

namespace varnek::adapter {
namespace {

// Looks one name up into its entry; answers false when a needed name is missing.
template <typename Function>
bool lookUp(const platform::DynamicLibrary& library, const char* suffix, Function& entry, bool needed) {
    const std::string name = std::string("Varnek") + suffix;
    // The type comes from the table entry alone; nothing checks that the library's function really
    // has that signature.
    entry = reinterpret_cast<Function>(library.symbol(name.c_str()));
    return entry || !needed;
}

}  // namespace

bool EngineBinding::bind(const std::string& libraryPath) {
    unbind();
    if (!library_.open(libraryPath)) return false;
    EngineTable& t = table_;
    // In the order of the engine's table; each name is looked up even after a miss, as the
    // optional ones must be.
    bool ok = true;
    // The &= operator does not short-circuit, which is what keeps the later look-ups running after
    // a miss.
    ok &= lookUp(library_, "Init", t.Init, true);
    ok &= lookUp(library_, "Quit", t.Quit, true);
    ok &= lookUp(library_, "StopAnalyse", t.StopAnalyse, true);
    ok &= lookUp(library_, "Analyse", t.Analyse, true);
    ok &= lookUp(library_, "PonderingOff", t.PonderingOff, true);
    // Entries looked up with false may stay null, so callers have to test them before use.
    ok &= lookUp(library_, "NextBest", t.NextBest, false);
    ok &= lookUp(library_, "ClearHashtable", t.ClearHashtable, false);
    ok &= lookUp(library_, "SetTime", t.SetTime, true);
    ok &= lookUp(library_, "SetInfinite", t.SetInfinite, true);
    ok &= lookUp(library_, "SetDepth", t.SetDepth, true);
    ok &= lookUp(library_, "SetBlitz", t.SetBlitz, true);
    ok &= lookUp(library_, "SetUsed", t.SetUsed, false);
    ok &= lookUp(library_, "SetPosition", t.SetPosition, true);
    ok &= lookUp(library_, "SetStartPosition", t.SetStartPosition, true);
    ok &= lookUp(library_, "EnterMove", t.EnterMove, true);
    ok &= lookUp(library_, "GetVersion", t.GetVersion, true);
    ok &= lookUp(library_, "GetAuthor", t.GetAuthor, true);
    ok &= lookUp(library_, "GetElo", t.GetElo, false);
    ok &= lookUp(library_, "GetParamList", t.GetParamList, false);
    ok &= lookUp(library_, "SetParam", t.SetParam, false);
    if (!ok) {
        unbind();
        return false;
    }
    bound_ = true;
    return true;
}

void EngineBinding::bindTable(const EngineTable& table) {
    unbind();
    // Copied without a check for missing entries, so the supplier must fill those that will be
    // called.
    table_ = table;
    bound_ = true;
}

void EngineBinding::unbind() {
    library_.close();
    // The pointers lead into the library just closed, so they are cleared along with it.
    table_ = EngineTable{};
    bound_ = false;
}

std::string engineLibraryPath(const std::string& modulePath) {
    // Guards the subtraction below, which would wrap around for a shorter path. Normally
    // "/x/varnek.eng" becomes "/x/varnek.dll".
    if (modulePath.size() < 3) return modulePath + "dll";
    return modulePath.substr(0, modulePath.size() - 3) + "dll";
}

}  // namespace varnek::adapter
