#pragma once
#include "server/json_form.h"
#include "server/transfer_fields.h"

#include <QString>
#include <memory>

// The login record: who uses this workstation, for which customer account and sales representative,
// and the workstation's identity. The main window owns the live one; windows and remote calls work on
// copies made with Kopyala. Members are the JSON keys without their leading "F", in declaration order;
// the field list below declares them, builds the JSON field table and makes the copy.
#define MORVATEK_FIELDS_TSONUCBILGISI(X)       \
    X(PLAIN, QString, BILGISAYARID, {})        \
    X(PLAIN, QString, SaticiMail, {})          \
    X(PLAIN, qint32, Sirano, 0)                \
    X(PLAIN, QString, CariAdi, {})             \
    X(PLAIN, QString, SIFRE, {})               \
    X(PLAIN, qint32, SaticiNo, 0)              \
    X(PLAIN, qint32, CARINO, 0)                \
    X(PLAIN, qint32, AKTIF, 0)                 \
    X(PLAIN, QString, Kullanicimail, {})       \
    X(PLAIN, QString, ADI, {})                 \
    X(PLAIN, QString, SaticiTelefon, {})       \
    X(PLAIN, QString, carikod, {})             \
    X(PLAIN, bool, Varmi, false)               \
    X(PLAIN, QString, SaticiAdi, {})           \
    X(PLAIN, QString, BilgiSayarAdi, {})       \
    X(PLAIN, QString, Disip, {})               \
    X(PLAIN, QString, Icip, {})                \
    X(PLAIN, QString, BilgisayarKullanici, {}) \
    X(PLAIN, qint32, MusteriTipi, 1)           \
    X(PLAIN, qint32, Version, 1)
class TSonucBilgisi : public TransferObjectOf<TSonucBilgisi> {
public:
    MORVATEK_FIELDS_TSONUCBILGISI(TRANSFER_MEMBER)

    // Sets all twenty fields from source; afterwards the two records share nothing.
    void Kopyala(const TSonucBilgisi &source);

    static const TypeInfo &staticTypeInfo();
};

// A new record filled from `source` with Kopyala: the copy a remote call consumes.
std::unique_ptr<TSonucBilgisi> copyOfRecord(const TSonucBilgisi &source);
