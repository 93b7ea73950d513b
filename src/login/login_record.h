#pragma once
#include "server/json_form.h"

#include <QString>
#include <memory>

// The login record: who uses this workstation, for which customer account and sales representative,
// and the workstation's identity. The main window owns the live one; windows and remote calls work on
// copies made with Kopyala. Members are the JSON keys without their leading "F", in declaration order.
class TSonucBilgisi : public TransferObjectOf<TSonucBilgisi> {
public:
    QString BILGISAYARID;
    QString SaticiMail;
    qint32 Sirano = 0;
    QString CariAdi;
    QString SIFRE;
    qint32 SaticiNo = 0;
    qint32 CARINO = 0;
    qint32 AKTIF = 0;
    QString Kullanicimail;
    QString ADI;
    QString SaticiTelefon;
    QString carikod;
    bool Varmi = false;
    QString SaticiAdi;
    QString BilgiSayarAdi;
    QString Disip;
    QString Icip;
    QString BilgisayarKullanici;
    qint32 MusteriTipi = 1;
    qint32 Version = 1;

    // Sets all twenty fields from source; afterwards the two records share nothing.
    void Kopyala(const TSonucBilgisi &source);

    static const TypeInfo &staticTypeInfo();
};

// A new record filled from `source` with Kopyala: the copy a remote call consumes.
std::unique_ptr<TSonucBilgisi> copyOfRecord(const TSonucBilgisi &source);
