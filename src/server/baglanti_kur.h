#pragma once
#include <functional>

class RemoteConnection;

inline constexpr int kBaglantiKurAttempts = 11;
inline constexpr int kBaglantiKurPauseMs = 500;

// The connection check every operation runs first: close, then up to 11 open attempts 500 ms apart.
// An attempt connects; the hello leaves with the operation's first request (openForCall).
// With `withMessage` a final failure is shown once as an error dialog. Returns whether it is open.
bool BaglantiKur(RemoteConnection &connection, bool withMessage);

// The pause between two attempts.
void pauseBeforeRetry();

// The pause between attempts; tests replace it so that they do not wait.
using RetryPause = std::function<void(int milliseconds)>;
void setRetryPauseForTest(RetryPause pause);
