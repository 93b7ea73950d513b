/*
 * Ends the process immediately, after flushing the C output streams and without destructors,
 * unless a test hook installed earlier records the exit code instead.
 */
#include "process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace {
ProcessExitHook &hook()
{
    static ProcessExitHook h;
    return h;
}
} // namespace

void setProcessExitHookForTest(ProcessExitHook h)
{
    hook() = std::move(h);
}

void endProcess(int exitCode)
{
    if (hook()) {
        hook()(exitCode);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
