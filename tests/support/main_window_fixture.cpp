/*
 * Builds the main window and the surroundings for client tests. openMainWindow gives TForm1 a
 * login callback and blocks on its startupFinished signal. ClientTestEnvironment installs the test
 * hooks and connection settings in its constructor and clears hooks in its destructor.
 */
#include "support/main_window_fixture.h"

#include "app/app_config.h"
#include "app/process_exit.h"
#include "server/baglanti_kur.h"
#include "support/fake_sources.h"

#include <QSignalSpy>

std::unique_ptr<TForm1> openMainWindow(const TSonucBilgisi &record, const std::function<void(TForm1 &)> &atLogin,
                                       bool *started)
{
    auto form = std::make_unique<TForm1>([record, atLogin](TForm1 &f) {
        f.sbilgi.Kopyala(record);
        if (atLogin)
            atLogin(f);
        return true;
    });
    QSignalSpy startup(form.get(), &TForm1::startupFinished);
    const bool finished = startup.wait(10000);
    if (!finished)
        qWarning("start-up task did not finish");
    if (started)
        *started = finished;
    return form;
}

ClientTestEnvironment::ClientTestEnvironment(FakeSources &sources, quint16 port, std::function<void(int)> onExit)
{
    setWorkstationSourcesForTest(&sources);
    setRetryPauseForTest([](int) {});
    setProcessExitHookForTest(std::move(onExit));
    appConfig().serverPublicAddress = QStringLiteral("127.0.0.1");
    appConfig().port = port;
    appConfig().useTls = false;   // loopback
}

ClientTestEnvironment::~ClientTestEnvironment()
{
    // Only the exit hook and the sources are reset; the no-op retry pause and the appConfig values
    // stay as the constructor set them.
    setProcessExitHookForTest({});
    setWorkstationSourcesForTest(nullptr);
}
