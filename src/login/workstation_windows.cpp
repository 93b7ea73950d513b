/*
 * Reads the raw workstation values on Windows: the disk serial through a WMI query, adapter
 * addresses through NetBIOS adapter status, names through the Win32 name functions, the host
 * address through Winsock and the folders through the shell. Small RAII wrappers pair each COM,
 * BSTR, VARIANT and Winsock acquisition with its release, so an early return or a thrown
 * WorkstationError still releases everything taken so far. One WindowsSources instance is shared,
 * and each call sets up and tears down its own COM or Winsock state.
 */
#include "login/workstation.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <lmcons.h>
#include <nb30.h>
#include <shlobj.h>
#include <wbemidl.h>

#include <cstring>
#include <iterator>

namespace {

// Balances CoInitializeEx on the calling thread. A thread that already lives in another
// apartment (the GUI thread) is used as it is and left alone.
class ComScope {
public:
    // S_FALSE (already initialised in the same mode) counts as success and is balanced too, as COM
    // requires. RPC_E_CHANGED_MODE is usable but must not be balanced, because this scope did not
    // initialise anything.
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;

    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

// Owns one interface pointer, filled through out() or outVoid() and released once at destruction;
// each instance is meant to be filled by only one call.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (object_)
            object_->Release();
    }
    ComRef(const ComRef &) = delete;
    ComRef &operator=(const ComRef &) = delete;

    T **out() { return &object_; }
    void **outVoid() { return reinterpret_cast<void **>(&object_); }
    T *get() const { return object_; }
    T *operator->() const { return object_; }

private:
    T *object_ = nullptr;
};

// Allocates a BSTR copy of the text for a COM argument; as a temporary it is freed at the end of
// the full expression, after the call returns.
class Bstr {
public:
    explicit Bstr(const wchar_t *text) : text_(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;

    operator BSTR() const { return text_; }

private:
    BSTR text_;
};

// VariantInit gives a known empty state before Get writes into it, and VariantClear frees any
// string Get stored.
class Variant {
public:
    Variant() { VariantInit(&value); }
    ~Variant() { VariantClear(&value); }
    Variant(const Variant &) = delete;
    Variant &operator=(const Variant &) = delete;

    VARIANT value;
};

// Turns a failed HRESULT into WorkstationError, which the common functions map to their documented
// fallback.
void check(HRESULT result, const char *what)
{
    if (FAILED(result))
        throw WorkstationError(what);
}

// The management query for the first physical disk; the namespace is the local CIMV2.
const wchar_t diskQuery[] = LR"(SELECT SerialNumber FROM Win32_DiskDrive WHERE DeviceID="\\\\.\\PHYSICALDRIVE0")";

// NetBIOS needs a reset on an adapter before it answers a status query, and the reset's own result
// is ignored. The call name "*" padded with spaces to NCBNAMSZ asks for the local adapter's own
// status.
std::optional<QByteArray> adapterAddress(UCHAR lana)
{
    NCB reset{};
    reset.ncb_command = NCBRESET;
    reset.ncb_lana_num = lana;
    Netbios(&reset);

    ADAPTER_STATUS status{};
    NCB query{};
    query.ncb_command = NCBASTAT;
    query.ncb_lana_num = lana;
    std::memcpy(query.ncb_callname, "*               ", NCBNAMSZ);
    query.ncb_buffer = reinterpret_cast<PUCHAR>(&status);
    query.ncb_length = sizeof status;
    const UCHAR answer = Netbios(&query);
    // An answer too long for the buffer still carries the address at its start.
    if (answer != NRC_GOODRET && answer != NRC_INCOMP)
        return std::nullopt;
    // adapter_address holds the six-byte hardware address and is copied as it is, zeros included.
    return QByteArray(reinterpret_cast<const char *>(status.adapter_address), 6);
}

QString shellFolder(int csidl)
{
    // SHGetFolderPathW requires a buffer of MAX_PATH characters and writes a null-terminated path
    // into it.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return QString();
    return QString::fromWCharArray(path);
}

class WinsockScope {
public:
    // Requests Winsock 1.1, and cleanup is paired only with a successful start.
    WinsockScope() : started_(WSAStartup(MAKEWORD(1, 1), &data_) == 0) {}
    ~WinsockScope()
    {
        if (started_)
            WSACleanup();
    }
    WinsockScope(const WinsockScope &) = delete;
    WinsockScope &operator=(const WinsockScope &) = delete;

    bool started() const { return started_; }

private:
    WSADATA data_{};
    bool started_;
};

class WindowsSources final : public WorkstationSources {
public:
    QString diskSerial() const override
    {
        // Each call joins COM only for its own duration, so it can be made from any thread.
        const ComScope com;
        if (!com.usable())
            throw WorkstationError("COM cannot be initialised on this thread");
        ComRef<IWbemLocator> locator;
        check(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               locator.outVoid()),
              "no WMI locator");
        ComRef<IWbemServices> services;
        // Null user and password connect as the current user to the local CIMV2 namespace.
        check(locator->ConnectServer(Bstr(L"\\\\localhost\\root\\CIMV2"), nullptr, nullptr, nullptr, 0,
                                     nullptr, nullptr, services.out()),
              "WMI namespace not reachable");
        // Sets impersonation on the services proxy, so the WMI provider acts with the caller's
        // identity.
        check(CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
              "WMI security not set");
        ComRef<IEnumWbemClassObject> rows;
        // Forward-only, immediate-return flags let rows be read as they arrive, without keeping
        // them for rewinding.
        check(services->ExecQuery(Bstr(L"WQL"), Bstr(diskQuery),
                                  WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, rows.out()),
              "WMI query failed");

        // The query matches one disk; should it match more, the last row wins.
        QString serial;
        for (;;) {
            ComRef<IWbemClassObject> row;
            ULONG returned = 0;
            // Any result other than WBEM_S_NO_ERROR with one row ends the loop, whether rows ran
            // out or the call failed, and the serial found so far is kept.
            if (rows->Next(WBEM_INFINITE, 1, row.out(), &returned) != WBEM_S_NO_ERROR || returned == 0)
                break;
            Variant value;
            // A missing or null SerialNumber leaves serial unchanged; the length comes from
            // SysStringLen rather than from a terminator.
            if (SUCCEEDED(row->Get(L"SerialNumber", 0, &value.value, nullptr, nullptr))
                && value.value.vt == VT_BSTR)
                serial = QString::fromWCharArray(value.value.bstrVal,
                                                 static_cast<qsizetype>(SysStringLen(value.value.bstrVal)));
        }
        return serial;
    }

    QList<std::optional<QByteArray>> adapters() const override
    {
        LANA_ENUM lanas{};
        NCB request{};
        request.ncb_command = NCBENUM;
        request.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
        request.ncb_length = sizeof lanas;
        // A failed enumeration gives no adapters at all, which MacAdresiAl turns into an empty
        // address.
        if (Netbios(&request) != NRC_GOODRET)
            return {};
        QList<std::optional<QByteArray>> result;
        // lanas.length counts the valid entries of lana, which are kept in the system's order.
        for (UCHAR i = 0; i < lanas.length; ++i)
            result.append(adapterAddress(lanas.lana[i]));
        return result;
    }

    QString computerName() const override
    {
        wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        // size goes in as the buffer length in characters and comes back as the name's length
        // without the terminator.
        DWORD size = std::size(name);
        if (!GetComputerNameW(name, &size))
            throw WorkstationError("computer name not readable");
        return QString::fromWCharArray(name, static_cast<qsizetype>(size));
    }

    QString userName() const override
    {
        // Read in full; the common rule decides what a too long name becomes.
        wchar_t name[UNLEN + 1] = {};
        DWORD size = std::size(name);
        if (!GetUserNameW(name, &size))
            throw WorkstationError("user name not readable");
        // On success, size counts the terminator, so the zero-filled buffer is read up to its
        // first null instead.
        return QString::fromWCharArray(name);
    }

    QString hostAddress() const override
    {
        const WinsockScope winsock;
        if (!winsock.started())
            return QString();
        char host[256] = {};
        if (gethostname(host, sizeof host) != 0)
            return QString();
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo *answer = nullptr;
        // Only IPv4 results are requested, and the first entry in the list is used.
        if (getaddrinfo(host, nullptr, &hints, &answer) != 0 || !answer)
            return QString();
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(answer->ai_addr);
        // S_un_b exposes the four address bytes in network order, so they are printed first to
        // last as a dotted decimal string.
        const auto &bytes = ipv4->sin_addr.S_un.S_un_b;
        const QString text = QStringLiteral("%1.%2.%3.%4")
                                 .arg(bytes.s_b1)
                                 .arg(bytes.s_b2)
                                 .arg(bytes.s_b3)
                                 .arg(bytes.s_b4);
        // The list is freed only after formatting, because ipv4 points into it.
        freeaddrinfo(answer);
        return text;
    }

    // CSIDL_APPDATA is the roaming application-data folder and CSIDL_PERSONAL is the documents
    // folder, both read with their current paths.
    QString appDataFolder() const override { return shellFolder(CSIDL_APPDATA); }

    QString documentsFolder() const override { return shellFolder(CSIDL_PERSONAL); }
};

} // namespace

const WorkstationSources &platformWorkstationSources()
{
    // A function-local static is built once, on first use, with thread-safe initialisation, and
    // shared by every caller.
    static const WindowsSources windowsSources;
    return windowsSources;
}
