/*
 * Checks a file's Authenticode signature with WinVerifyTrust, reads the signer's display name from
 * the verified trust state, and starts the file through the shell only when that name equals the
 * given publisher. The trust state is opened by a verify call and released by a second, closing
 * call, so the signer has to be read between the two.
 */
#include "login/update_launcher.h"

#include <QDir>

// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
#include <shellapi.h>
// clang-format on

#include <string>

namespace {

// The simple display name of the certificate that signed the file, from a verified trust state.
QString signerName(HANDLE stateData)
{
    // Both helpers return pointers into the trust state, so this must run before the close call
    // releases it.
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return {};
    CRYPT_PROVIDER_SGNR *signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain)
        return {};
    wchar_t name[256];
    const DWORD length = CertGetNameStringW(signer->pasCertChain[0].pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0,
                                            nullptr, name, DWORD(std::size(name)));
    // CertGetNameStringW counts the terminating null, so a length of 1 means an empty name; the
    // null itself is dropped from the result.
    return length > 1 ? QString::fromWCharArray(name, int(length - 1)) : QString();
}

} // namespace

// Authenticode: the file's signature must chain to a trusted root and name our publisher.
InstallerLaunch platformStartVerifiedInstaller(const QString &file, const QStringList &arguments,
                                               const QString &publisher)
{
    const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof(trust);
    trust.dwUIChoice = WTD_UI_NONE;
    // With revocation checks off, verification needs no online lookup of revocation lists.
    trust.fdwRevocationChecks = WTD_REVOKE_NONE;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &fileInfo;
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(nullptr, &action, &trust);
    // The signer is read only after a successful verification; on failure it stays empty.
    const QString signer = status == ERROR_SUCCESS ? signerName(trust.hWVTStateData) : QString();
    // The close call runs even after a failed verification, releasing the state the verify call
    // allocated.
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(nullptr, &action, &trust);

    if (status != ERROR_SUCCESS)
        return {InstallerLaunch::Outcome::Rejected,
                QStringLiteral("Kurulum dosyasının imzası geçerli değil (kod 0x%1).")
                    .arg(quint32(status), 8, 16, QLatin1Char('0'))};
    // The comparison is exact and case-sensitive: the signer's display name must equal the
    // configured publisher character for character.
    if (signer != publisher)
        return {InstallerLaunch::Outcome::Rejected,
                QStringLiteral("Kurulum dosyasını \"%1\" imzalamış, beklenen \"%2\".").arg(signer, publisher)};
    const std::wstring parameters = arguments.join(QLatin1Char(' ')).toStdWString();
    // The ShellExecuteW result is not checked, so Started means only that verification passed and
    // the start was requested.
    ShellExecuteW(nullptr, L"open", path.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
    return {InstallerLaunch::Outcome::Started, {}};
}
