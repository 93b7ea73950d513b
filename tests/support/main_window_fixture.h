#pragma once
#include "app/main_window.h"
#include "login/login_record.h"

#include <functional>
#include <memory>

struct FakeSources;

// A main window whose login copies `record` into sbilgi and then runs `atLogin` on the window, if
// given; returns once the start-up task has finished. When it has not within ten seconds, a
// warning is printed and *started (if given) is false.
std::unique_ptr<TForm1> openMainWindow(const TSonucBilgisi &record,
                                       const std::function<void(TForm1 &)> &atLogin = {}, bool *started = nullptr);

// What a client test sets up around the program for its whole run: fake workstation sources, no
// pause between connection retries, `onExit` in place of ending the process, and the connection
// settings pointing at the in-process server on `port`. The destructor undoes the hooks.
class ClientTestEnvironment {
public:
    ClientTestEnvironment(FakeSources &sources, quint16 port, std::function<void(int)> onExit = [](int) {});
    ~ClientTestEnvironment();
    Q_DISABLE_COPY_MOVE(ClientTestEnvironment)
};
