// morvatek: the ordering client.
#include "app/application.h"
#include "app/main_window.h"
#include "app/style.h"

int main(int argc, char **argv)
{
    MorvatekApplication app(argc, argv);
    applyApplicationStyle(app);
    // The program ends through the logout's completion (endProcess), not when its window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    TForm1 form;
    form.showMaximized();
    return app.exec();
}
