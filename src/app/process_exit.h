#pragma once
#include <functional>

// The one way the program ends itself: at once, with an exit code, without clean-up.
// Tests install a hook that records the exit instead; endProcess then returns, so every caller
// returns right after calling it.
void endProcess(int exitCode);

using ProcessExitHook = std::function<void(int exitCode)>;
void setProcessExitHookForTest(ProcessExitHook hook);
