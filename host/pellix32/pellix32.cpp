#include "host/pellix32/pellix32.h"

#include <atomic>

namespace {

// Set by the host between searches, read on the searching thread.
std::atomic<Pellix32Receiver> receiver{nullptr};
std::atomic<void*> receiverContext{nullptr};

}  // namespace

PELLIX32_API int32_t Func3(int32_t code, int32_t wordA, int32_t wordB, void* data) {
    if (Pellix32Receiver deliver = receiver.load()) deliver(receiverContext.load(), code, wordA, wordB, data);
    return 0;
}

PELLIX32_API void Pellix32SetReceiver(Pellix32Receiver newReceiver, void* context) {
    receiverContext.store(context);
    receiver.store(newReceiver);
}
