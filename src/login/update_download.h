#pragma once
#include <QDialog>

#include <memory>

class RemoteConnection;

// The program-update window: announces the new version and downloads the installer from the
// application server over its own connection `bag`.
class Tdosyaindir : public QDialog {
public:
    // y is the version the server offers.
    static std::unique_ptr<Tdosyaindir> Yeni(QWidget *owner, int y);
    ~Tdosyaindir() override;

    RemoteConnection *bag = nullptr;

private:
    Tdosyaindir(QWidget *owner, int y);
    struct Private;
    std::unique_ptr<Private> d;
};
