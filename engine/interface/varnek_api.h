// The engine library's exported functions and the callback record it reports through.
//
// Only plain calls with integers and texts cross this boundary, plus the CallbackRecord, which
// the engine copies. Texts passed in are read during the call and not kept; texts returned are
// static in the library; texts handed to a callback are valid only during that call.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VARNEK_EXPORT extern "C" __declspec(dllexport)
#else
#define VARNEK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Plain signatures of the callbacks the engine calls on its searching thread.
using ShowNodesFn = void (*)(int64_t nodes);
using ShowDepthFn = void (*)(int32_t depth, int32_t selectiveDepth);
using ShowMoveFn = void (*)(const char* move, int32_t number, int32_t count);
using ShowMainlineFn = void (*)(const char* line, int32_t score);
using ShowTextFn = void (*)(const char* message);
using TBProbeListFn = int32_t (*)(int32_t* counts, int32_t* whiteSquares, int32_t* blackSquares,
                                  int32_t side, int32_t ep, int32_t* result);

// Seven 32-bit words in the 32-bit build: the size, then six function addresses. In a 64-bit
// build the addresses are pointer-sized and the size word says so.
struct CallbackRecord {
    int32_t size;
    ShowNodesFn ShowNodes;
    ShowDepthFn ShowDepth;
    ShowMoveFn ShowMove;
    ShowMainlineFn ShowMainline;
    ShowTextFn ShowText;
    TBProbeListFn TBProbeList;
};

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(CallbackRecord) == 28);
static_assert(offsetof(CallbackRecord, ShowNodes) == 4);
static_assert(offsetof(CallbackRecord, ShowDepth) == 8);
static_assert(offsetof(CallbackRecord, ShowMove) == 12);
static_assert(offsetof(CallbackRecord, ShowMainline) == 16);
static_assert(offsetof(CallbackRecord, ShowText) == 20);
static_assert(offsetof(CallbackRecord, TBProbeList) == 24);
#endif

VARNEK_EXPORT int32_t VarnekInit(int32_t hashKilobytes, const CallbackRecord* callbacks, const char* folder,
                                 int32_t tablebasePieces, int32_t logOn, int32_t processors);
VARNEK_EXPORT void VarnekQuit();
VARNEK_EXPORT void VarnekSetPosition(const char* position);
VARNEK_EXPORT void VarnekSetStartPosition();
VARNEK_EXPORT void VarnekEnterMove(const char* move);
VARNEK_EXPORT void VarnekSetTime(int32_t moves, int32_t seconds);
VARNEK_EXPORT void VarnekSetInfinite();
VARNEK_EXPORT void VarnekSetDepth(int32_t depth);
VARNEK_EXPORT void VarnekSetBlitz(int32_t seconds, int32_t secondsPerMove);
VARNEK_EXPORT void VarnekSetUsed(int32_t moves, int32_t seconds);
VARNEK_EXPORT void VarnekAnalyse(int32_t ponder, int32_t lines);
VARNEK_EXPORT void VarnekStopAnalyse();
VARNEK_EXPORT void VarnekPonderingOff();
VARNEK_EXPORT void VarnekNextBest();
VARNEK_EXPORT void VarnekClearHashtable();
VARNEK_EXPORT const char* VarnekGetVersion();
VARNEK_EXPORT const char* VarnekGetAuthor();
VARNEK_EXPORT void VarnekSetParam(const char* name, const char* value);
VARNEK_EXPORT const char* const* VarnekGetParamList();
