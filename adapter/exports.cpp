// The plug-in's exported functions: the host protocol, the engine's callbacks and the two
// tablebase probes, each forwarding to the adapter of this module.
#include <cstdint>

#include "adapter/host/adapter.h"
#include "adapter/tablebase/tablebase_access.h"
#include "platform/module_path.h"

#if defined(_WIN32)
#include <windows.h>
// C linkage keeps C++ mangling off the exported names, so they can be looked up as plain text such
// as "Eng1"; it also means that two exports cannot share a name.
#define ADAPTER_EXPORT extern "C" __declspec(dllexport)
#else
#define ADAPTER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using namespace varnek::adapter;

// Eight parameters are accepted and six go on; the two unnamed integers are ignored.
ADAPTER_EXPORT int32_t Eng1(MainLineRecord* mainLine, MoveRecord* move, DepthRecord* depth, NodesRecord* nodes,
                            HashRecord* hash, int32_t hashKilobytes, int32_t, int32_t) {
    return theAdapter().Eng1(mainLine, move, depth, nodes, hash, hashKilobytes);
}
ADAPTER_EXPORT int32_t Eng2() { return theAdapter().Eng2(); }
ADAPTER_EXPORT void Eng3() { theAdapter().Eng3(); }
ADAPTER_EXPORT int32_t Eng4() { return theAdapter().Eng4(); }
ADAPTER_EXPORT int32_t Eng5() { return theAdapter().Eng5(); }
ADAPTER_EXPORT const char* Eng6() { return theAdapter().Eng6(); }
ADAPTER_EXPORT const char* Eng7() { return theAdapter().Eng7(); }
ADAPTER_EXPORT int32_t Eng8() { return theAdapter().Eng8(); }
ADAPTER_EXPORT void Eng9(ThinkRequest* request) { theAdapter().Eng9(request); }
ADAPTER_EXPORT void Eng10() { theAdapter().Eng10(); }
ADAPTER_EXPORT void Eng11() { theAdapter().Eng11(); }
ADAPTER_EXPORT int32_t Eng12() { return theAdapter().Eng12(); }
ADAPTER_EXPORT OptionListHeader* Eng13() { return theAdapter().Eng13(); }
ADAPTER_EXPORT int32_t Eng14(const OptionListHeader* host) { return theAdapter().Eng14(host); }
ADAPTER_EXPORT void Eng15() { theAdapter().Eng15(); }
ADAPTER_EXPORT void* Eng19() { return theAdapter().Eng19(); }

// The engine is given the relay functions of adapter.cpp in its callback record; these exports
// lead to the same methods for a caller that looks them up by name.
ADAPTER_EXPORT void ShowNodes(int64_t nodes) { theAdapter().ShowNodes(nodes); }
ADAPTER_EXPORT void ShowDepth(int32_t depth, int32_t selectiveDepth) { theAdapter().ShowDepth(depth, selectiveDepth); }
ADAPTER_EXPORT void ShowMove(const char* move, int32_t number, int32_t count) {
    theAdapter().ShowMove(move, number, count);
}
ADAPTER_EXPORT void ShowMainline(const char* line, int32_t score) { theAdapter().ShowMainline(line, score); }
ADAPTER_EXPORT void ShowText(const char* message) { theAdapter().ShowText(message); }

ADAPTER_EXPORT int32_t TBProbeList(int32_t* counts, int32_t* whiteSquares, int32_t* blackSquares, int32_t side,
                                   int32_t ep, int32_t* result) {
    // The bare name would also find the export being defined here, so the qualification is what
    // selects the adapter's function.
    return varnek::adapter::TBProbeList(counts, whiteSquares, blackSquares, side, ep, result);
}
ADAPTER_EXPORT int32_t TBProbeBoard(const uint8_t* board, int32_t side, int32_t ep, int32_t* result) {
    return varnek::adapter::TBProbeBoard(board, side, ep, result);
}

// The adapter learns its own path when the process loads it.
#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // Thread attaches and detaches arrive here too and are passed over. The address of Eng1 merely
    // marks a spot inside this module, so the path found is the plug-in's and not the host
    // program's.
    if (reason == DLL_PROCESS_ATTACH) theAdapter().setModulePath(varnek::platform::modulePathOf(reinterpret_cast<const void*>(&Eng1)));
    return TRUE;
}
#else
// Runs while the shared object is being loaded, before the host can call an export. theAdapter()
// builds its object on first use, so the order of static initialisation does not matter.
__attribute__((constructor)) static void onLoad() {
    theAdapter().setModulePath(varnek::platform::modulePathOf(reinterpret_cast<const void*>(&Eng1)));
}
#endif
