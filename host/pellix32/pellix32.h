// The stand-in for the host's library Pellix32: Func3 delivers the adapter's messages to the
// host. The stand-in hands each message to a receiver that the host program (or a test) set.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#if defined(VARNEK_BUILDING_PELLIX32)
#define PELLIX32_API extern "C" __declspec(dllexport)
#else
#define PELLIX32_API extern "C" __declspec(dllimport)
#endif
#else
#define PELLIX32_API extern "C" __attribute__((visibility("default")))
#endif

// wordA and wordB are the words at offsets 16 and 8 of the record concerned; data is that
// record, or the text for message 336. The result is not used.
PELLIX32_API int32_t Func3(int32_t code, int32_t wordA, int32_t wordB, void* data);

// The host side: where Func3 delivers. A null receiver drops the messages.
using Pellix32Receiver = void (*)(void* context, int32_t code, int32_t wordA, int32_t wordB, void* data);
PELLIX32_API void Pellix32SetReceiver(Pellix32Receiver receiver, void* context);
