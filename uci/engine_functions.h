// The engine library's exports as a table of function addresses, resolved by name from the
// library loaded at run time. The front end calls the engine only through this table, so the
// engine's internals stay private to the library.
#pragma once

#include <string>

#include "engine/interface/varnek_api.h"

namespace varnek::platform {
class DynamicLibrary;
}

namespace varnek::uci {

struct EngineFunctions {
    decltype(&::VarnekInit) Init = nullptr;
    decltype(&::VarnekQuit) Quit = nullptr;
    decltype(&::VarnekSetPosition) SetPosition = nullptr;
    decltype(&::VarnekSetStartPosition) SetStartPosition = nullptr;
    decltype(&::VarnekEnterMove) EnterMove = nullptr;
    decltype(&::VarnekSetTime) SetTime = nullptr;
    decltype(&::VarnekSetInfinite) SetInfinite = nullptr;
    decltype(&::VarnekSetDepth) SetDepth = nullptr;
    decltype(&::VarnekSetBlitz) SetBlitz = nullptr;
    decltype(&::VarnekSetUsed) SetUsed = nullptr;
    decltype(&::VarnekAnalyse) Analyse = nullptr;
    decltype(&::VarnekStopAnalyse) StopAnalyse = nullptr;
    decltype(&::VarnekPonderingOff) PonderingOff = nullptr;
    decltype(&::VarnekClearHashtable) ClearHashtable = nullptr;
    decltype(&::VarnekGetVersion) GetVersion = nullptr;
    decltype(&::VarnekGetAuthor) GetAuthor = nullptr;
    decltype(&::VarnekSetParam) SetParam = nullptr;
    decltype(&::VarnekGetParamList) GetParamList = nullptr;
};

// Resolves every function the front end uses; answers the name of the first one missing, or an
// empty text when all were found.
std::string bindEngineFunctions(const platform::DynamicLibrary& library, EngineFunctions& functions);

// The engine library's path: Varnek.dll in the folder of the running program.
std::string engineLibraryBesideProgram();

}  // namespace varnek::uci
