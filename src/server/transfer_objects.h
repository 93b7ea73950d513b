#pragma once
#include "json_form.h"

#include <QString>
#include <memory>
#include <vector>

// The objects that server methods take or return whole. Members are the JSON keys without their leading
// "F", in declaration order (that order is the wire order). Numbers start at 0 and texts empty unless
// stated. Dates are day-count doubles (days since 30 December 1899, the fraction the time of day).
//
// The list classes TMobilStoklar, TMobilSepetler and TAcilisEkranlar own their elements. Their JSON
// fields are our own envelope:
//   "FItems": array of the element objects, in list order;
//   "FCount": int32, the number of items. It is written from Items and ignored when read: the
//             items themselves decide.

// The footer of one order: messages, status, who placed it, delivery and cargo.
class TSiparisDipAyrinti : public TransferObjectOf<TSiparisDipAyrinti> {
public:
    QString SizinMesaj;
    QString Durumu;
    QString Veren;
    QString Kargo;
    QString BizimMesaj;
    QString TeslimCinsi;
    QString KargoCinsi;
    QString SaticiNotu;

    // Copies all eight fields.
    void Kopyala(const TSiparisDipAyrinti &source);
    static const TypeInfo &staticTypeInfo();
};

// The six order-workflow counters on the salesperson's buttons.
class TTusSonuclari : public TransferObjectOf<TTusSonuclari> {
public:
    qint32 Alindi = 0;
    qint32 Onaylandi = 0;
    qint32 ParcaliHazirlandi = 0;
    qint32 SevkEdildi = 0;
    qint32 Hazirlandi = 0;
    qint32 Goruldu = 0;

    // Copies all six counters.
    void Kopyala(const TTusSonuclari &source);
    static const TypeInfo &staticTypeInfo();
};

// One customer account with contact, tax, login and balance data.
class TMobilCariBilgisi : public TransferObjectOf<TMobilCariBilgisi> {
public:
    QString BILGISAYARID;
    QString SEHIR;
    QString FAX1;
    QString SATICIMAIL;
    QString SATICIADI;
    QString CARIADI;
    QString EMAIL;
    QString VERGIDAIRESI;
    QString YETKILI;
    QString AltGrup;
    QString TEL2;
    QString SIFRE;
    QString GSM;
    QString TEL1;
    QString ADRES2;
    double TLBORC = 0.0;
    double TLALACAK = 0.0;
    QString ADRES1;
    QString ULKE;
    QString AnaGrup;
    qint32 CARINO = 0;
    double TLBAKIYE = 0.0;
    QString VERGINO;
    QString MAIL;
    QString OzelKod;
    QString KULLANICIADI;
    QString SATICITELEFON;
    QString CARIKOD;
    QString FAX2;
    QString ILCE;

    // Copies all thirty fields.
    void Kopyala(const TMobilCariBilgisi &source);
    static const TypeInfo &staticTypeInfo();
};

// One opening screen or announcement. Resim is a picture as hexadecimal text, two digits per byte.
class TAcilisEkran : public TransferObjectOf<TAcilisEkran> {
public:
    qint32 SiraNo = 0;
    QString Resim;
    QString Baslik;
    QString Arama;

    static const TypeInfo &staticTypeInfo();
};

// A wrapper that owns an array of screens.
class TAcilisEkranlariki : public TransferObjectOf<TAcilisEkranlariki> {
public:
    std::vector<std::unique_ptr<TAcilisEkran>> Ekranlar;

    static const TypeInfo &staticTypeInfo();
};

// A list that owns its elements (see the envelope above).
template <class Derived, class Element>
class OwningList : public TransferObjectOf<Derived> {
public:
    std::vector<std::unique_ptr<Element>> Items;
};

class TAcilisEkranlar : public OwningList<TAcilisEkranlar, TAcilisEkran> {
public:
    static const TypeInfo &staticTypeInfo();
};

// One stock item with codes, groups, prices, discounts, VAT, order quantities and picture.
class TMobilStok : public TransferObjectOf<TMobilStok> {
public:
    qint32 StokNo = 0;
    qint32 ResimVar = 0;
    QString Resim;
    qint32 Yeni = 0;
    QString Departman;
    double VerilenSiparis = 0.0;
    QString AltGrup;
    qint32 Durum = 0;
    QString Renk;
    QString Birim = QStringLiteral("ADET");
    double KDV = 18.0;
    double AlinanSiparis = 0.0;
    double Isk2 = 0.0;
    QString AnaGrup;
    QString Kod;
    double Isk3 = 0.0;
    double ListeFiyati = 0.0;
    QString Beden;
    double NetFiyat = 0.0;
    double Isk1 = 0.0;
    double KDVliFiyat = 0.0;
    double Isk4 = 0.0;
    QString OzelKod;
    qint32 Kampnayali = 0;
    QString Barkod;
    double IndirimOran = 0.0;
    double Kalan = 0.0;
    QString UreticiKod;
    double KampanyaliFiyat = 0.0;
    QString OemNo;
    qint32 BarkodNo = 0;
    QString PKod;
    QString DpKod;
    QString Adi;
    double Fiyat = 0.0;

    // Copies every field except PKod and DpKod, which keep the receiver's values.
    void Kopyala(const TMobilStok &source);
    static const TypeInfo &staticTypeInfo();
};

class TMobilStoklar : public OwningList<TMobilStoklar, TMobilStok> {
public:
    static const TypeInfo &staticTypeInfo();
};

// One basket or order line. ACIKLAMA is a number here, not a text.
class TMobilSepet : public TransferObjectOf<TMobilSepet> {
public:
    qint32 KARGOID = 0;
    qint32 StokNo = 0;
    double TARIH = 0.0;  // day-count date
    qint32 SIRANO = 0;
    QString CARIADI;
    double VERILISTARIHI = 0.0;  // day-count date
    qint32 Durum = 0;
    double MIKTAR = 0.0;
    qint32 VERENIDNO = 0;
    double NETTUTAR = 0.0;
    double KDVLITUTAR = 0.0;
    double KDV = 0.0;
    qint32 AKTAR = 0;
    QString SAAT;
    double VERGITUTARI = 0.0;
    QString PKod;
    QString MODEL;
    double INDIRIMTUTAR = 0.0;
    qint32 STOK_STOKNO = 0;
    double BIRIMFIYAT = 0.0;
    qint32 SEC = 0;
    QString OEM2;
    QString OEM3;
    QString AnaGrup;
    QString MARKA;
    QString VEREN;
    QString STOKADI;
    QString OEM1;
    qint32 CARINO = 0;
    qint32 VERENSIRANO = 0;
    qint32 ACIKLAMA = 0;
    double INDIRIMORANI2 = 0.0;
    QString OEM4;
    QString KUR;
    double INDIRIMORANI3 = 0.0;
    qint32 SIPARISNO = 0;
    double IDNO = 0.0;
    QString OzelKod;
    QString DpKod;
    double KURTL = 0.0;
    double INDIRIMORANI1 = 0.0;
    QString DIGERADI;
    QString Barkod;
    double TUTAR = 0.0;
    QString URETICIKODU;
    double Kalan = 0.0;
    QString FINISHKOD;
    QString CARIKOD;
    double NETBIRIMFIYAT = 0.0;
    QString OemNo;
    qint32 TESLIMID = 0;
    qint32 ResimVar = 0;
    QString Resim;

    // Copies all 53 fields.
    void Kopyala(const TMobilSepet &source);
    static const TypeInfo &staticTypeInfo();
};

class TMobilSepetler : public OwningList<TMobilSepetler, TMobilSepet> {
public:
    static const TypeInfo &staticTypeInfo();
};
