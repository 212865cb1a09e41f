// The error stream sent to the null device for a scope: the engine and the probing code write a
// line for each refusal, and walks over thousands of refused texts would flood the test log. A
// sanitizer report still reaches the real error stream.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

// The sanitizers' report stream, when the build has them (a weak reference otherwise null).
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace varnek::test {

class QuietErrorStream {
public:
    QuietErrorStream() : saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        if (__sanitizer_set_report_fd && saved_ >= 0)
            __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(saved_)));
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietErrorStream() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        if (__sanitizer_set_report_fd)
            __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(STDERR_FILENO)));
        close(saved_);
    }
    QuietErrorStream(const QuietErrorStream&) = delete;
    QuietErrorStream& operator=(const QuietErrorStream&) = delete;

private:
    int saved_;
};

}  // namespace varnek::test
