/*
 * Plays the workstation sources back from plain fields. Each override returns its field, or throws
 * WorkstationError when the matching fail flag is set, so a test can script both answers and
 * failing system calls. SourcesScope ties installing the fake to a scope: it hands the fake's
 * address to setWorkstationSourcesForTest and passes nullptr on destruction.
 */
#pragma once

#include "login/workstation.h"

// Workstation sources played from fields; a throwing field stands for a failing system call.
struct FakeSources final : WorkstationSources {
    QString serial;
    bool serialFails = false;
    QList<std::optional<QByteArray>> adapterAnswers;
    bool adaptersFail = false;
    QString computer;
    QString user;
    // One flag fails both computerName and userName.
    bool namesFail = false;
    QString address;
    bool addressFails = false;
    QString appData;
    QString documents;

    QString diskSerial() const override { return orFail(serialFails, serial); }
    QList<std::optional<QByteArray>> adapters() const override
    {
        if (adaptersFail)
            throw WorkstationError("adapters");
        return adapterAnswers;
    }
    QString computerName() const override { return orFail(namesFail, computer); }
    QString userName() const override { return orFail(namesFail, user); }
    QString hostAddress() const override { return orFail(addressFails, address); }
    // The two folder sources have no fail flag and always return their field.
    QString appDataFolder() const override { return appData; }
    QString documentsFolder() const override { return documents; }

private:
    static QString orFail(bool fails, const QString &value)
    {
        if (fails)
            throw WorkstationError("source failed");
        return value;
    }
};

// Installs the fake for one test and restores the platform sources afterwards.
class SourcesScope {
public:
    explicit SourcesScope(const FakeSources &fake) { setWorkstationSourcesForTest(&fake); }
    ~SourcesScope() { setWorkstationSourcesForTest(nullptr); }
    SourcesScope(const SourcesScope &) = delete;
    SourcesScope &operator=(const SourcesScope &) = delete;
};
