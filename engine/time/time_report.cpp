#include "engine/time/time_report.h"

#include <cstdarg>
#include <cstdio>

#include "engine/interface/engine_controller.h"

namespace varnek {

namespace {
// Long enough for every report of the clock code; the main line goes to the log by itself.
constexpr int REPORT_BUFFER = 256;
}  // namespace

void ReportBoth(EngineController& ctl, const char* format, ...) {
    char text[REPORT_BUFFER];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ctl.showText(text);
    ctl.logFile.printf("%s\n", text);
}

}  // namespace varnek
