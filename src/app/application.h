#pragma once
#include <QApplication>

// The program's application object. An error that no screen catches ends up here: its text is
// shown to the user and the program goes on.
class MorvatekApplication : public QApplication {
    Q_OBJECT
public:
    MorvatekApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Loads Qt's Turkish translations into the application; false when the system has none.
bool installQtTurkish(QCoreApplication &app);
