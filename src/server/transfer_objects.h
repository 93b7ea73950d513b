#pragma once
#include "json_form.h"
#include "transfer_fields.h"

#include <QString>
#include <memory>
#include <vector>

// The objects that server methods take or return whole. Members are the JSON keys without their leading
// "F", in declaration order (that order is the wire order). Numbers start at 0 and texts empty unless
// stated. Dates are day-count doubles (days since 30 December 1899, the fraction the time of day).
//
// Each class lists its fields once, in a MORVATEK_FIELDS_<CLASS>(X) list of X(kind, type, name,
// initial value) with kind PLAIN or DATE: the list declares the members here and builds the JSON
// field table in transfer_objects.cpp; Kopyala copies the members the list declared.
//
// The list classes TMobilStoklar, TMobilSepetler and TAcilisEkranlar own their elements. Their JSON
// fields are our own envelope:
//   "FItems": array of the element objects, in list order;
//   "FCount": int32, the number of items. It is written from Items and ignored when read: the
//             items themselves decide.

// The footer of one order: messages, status, who placed it, delivery and cargo.
#define MORVATEK_FIELDS_TSIPARISDIPAYRINTI(X) \
    X(PLAIN, QString, SizinMesaj, {})         \
    X(PLAIN, QString, Durumu, {})             \
    X(PLAIN, QString, Veren, {})              \
    X(PLAIN, QString, Kargo, {})              \
    X(PLAIN, QString, BizimMesaj, {})         \
    X(PLAIN, QString, TeslimCinsi, {})        \
    X(PLAIN, QString, KargoCinsi, {})         \
    X(PLAIN, QString, SaticiNotu, {})
class TSiparisDipAyrinti : public TransferObjectOf<TSiparisDipAyrinti> {
public:
    MORVATEK_FIELDS_TSIPARISDIPAYRINTI(TRANSFER_MEMBER)

    // Copies all eight fields.
    void Kopyala(const TSiparisDipAyrinti &source);
    static const TypeInfo &staticTypeInfo();
};

// The six order-workflow counters on the salesperson's buttons.
#define MORVATEK_FIELDS_TTUSSONUCLARI(X)   \
    X(PLAIN, qint32, Alindi, 0)            \
    X(PLAIN, qint32, Onaylandi, 0)         \
    X(PLAIN, qint32, ParcaliHazirlandi, 0) \
    X(PLAIN, qint32, SevkEdildi, 0)        \
    X(PLAIN, qint32, Hazirlandi, 0)        \
    X(PLAIN, qint32, Goruldu, 0)
class TTusSonuclari : public TransferObjectOf<TTusSonuclari> {
public:
    MORVATEK_FIELDS_TTUSSONUCLARI(TRANSFER_MEMBER)

    // Copies all six counters.
    void Kopyala(const TTusSonuclari &source);
    static const TypeInfo &staticTypeInfo();
};

// One customer account with contact, tax, login and balance data.
#define MORVATEK_FIELDS_TMOBILCARIBILGISI(X) \
    X(PLAIN, QString, BILGISAYARID, {})      \
    X(PLAIN, QString, SEHIR, {})             \
    X(PLAIN, QString, FAX1, {})              \
    X(PLAIN, QString, SATICIMAIL, {})        \
    X(PLAIN, QString, SATICIADI, {})         \
    X(PLAIN, QString, CARIADI, {})           \
    X(PLAIN, QString, EMAIL, {})             \
    X(PLAIN, QString, VERGIDAIRESI, {})      \
    X(PLAIN, QString, YETKILI, {})           \
    X(PLAIN, QString, AltGrup, {})           \
    X(PLAIN, QString, TEL2, {})              \
    X(PLAIN, QString, SIFRE, {})             \
    X(PLAIN, QString, GSM, {})               \
    X(PLAIN, QString, TEL1, {})              \
    X(PLAIN, QString, ADRES2, {})            \
    X(PLAIN, double, TLBORC, 0.0)            \
    X(PLAIN, double, TLALACAK, 0.0)          \
    X(PLAIN, QString, ADRES1, {})            \
    X(PLAIN, QString, ULKE, {})              \
    X(PLAIN, QString, AnaGrup, {})           \
    X(PLAIN, qint32, CARINO, 0)              \
    X(PLAIN, double, TLBAKIYE, 0.0)          \
    X(PLAIN, QString, VERGINO, {})           \
    X(PLAIN, QString, MAIL, {})              \
    X(PLAIN, QString, OzelKod, {})           \
    X(PLAIN, QString, KULLANICIADI, {})      \
    X(PLAIN, QString, SATICITELEFON, {})     \
    X(PLAIN, QString, CARIKOD, {})           \
    X(PLAIN, QString, FAX2, {})              \
    X(PLAIN, QString, ILCE, {})
class TMobilCariBilgisi : public TransferObjectOf<TMobilCariBilgisi> {
public:
    MORVATEK_FIELDS_TMOBILCARIBILGISI(TRANSFER_MEMBER)

    // Copies all thirty fields.
    void Kopyala(const TMobilCariBilgisi &source);
    static const TypeInfo &staticTypeInfo();
};

// One opening screen or announcement. Resim is a picture as hexadecimal text, two digits per byte.
#define MORVATEK_FIELDS_TACILISEKRAN(X) \
    X(PLAIN, qint32, SiraNo, 0)         \
    X(PLAIN, QString, Resim, {})        \
    X(PLAIN, QString, Baslik, {})       \
    X(PLAIN, QString, Arama, {})
class TAcilisEkran : public TransferObjectOf<TAcilisEkran> {
public:
    MORVATEK_FIELDS_TACILISEKRAN(TRANSFER_MEMBER)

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
#define MORVATEK_FIELDS_TMOBILSTOK(X)                \
    X(PLAIN, qint32, StokNo, 0)                      \
    X(PLAIN, qint32, ResimVar, 0)                    \
    X(PLAIN, QString, Resim, {})                     \
    X(PLAIN, qint32, Yeni, 0)                        \
    X(PLAIN, QString, Departman, {})                 \
    X(PLAIN, double, VerilenSiparis, 0.0)            \
    X(PLAIN, QString, AltGrup, {})                   \
    X(PLAIN, qint32, Durum, 0)                       \
    X(PLAIN, QString, Renk, {})                      \
    X(PLAIN, QString, Birim, QStringLiteral("ADET")) \
    X(PLAIN, double, KDV, 18.0)                      \
    X(PLAIN, double, AlinanSiparis, 0.0)             \
    X(PLAIN, double, Isk2, 0.0)                      \
    X(PLAIN, QString, AnaGrup, {})                   \
    X(PLAIN, QString, Kod, {})                       \
    X(PLAIN, double, Isk3, 0.0)                      \
    X(PLAIN, double, ListeFiyati, 0.0)               \
    X(PLAIN, QString, Beden, {})                     \
    X(PLAIN, double, NetFiyat, 0.0)                  \
    X(PLAIN, double, Isk1, 0.0)                      \
    X(PLAIN, double, KDVliFiyat, 0.0)                \
    X(PLAIN, double, Isk4, 0.0)                      \
    X(PLAIN, QString, OzelKod, {})                   \
    X(PLAIN, qint32, Kampnayali, 0)                  \
    X(PLAIN, QString, Barkod, {})                    \
    X(PLAIN, double, IndirimOran, 0.0)               \
    X(PLAIN, double, Kalan, 0.0)                     \
    X(PLAIN, QString, UreticiKod, {})                \
    X(PLAIN, double, KampanyaliFiyat, 0.0)           \
    X(PLAIN, QString, OemNo, {})                     \
    X(PLAIN, qint32, BarkodNo, 0)                    \
    X(PLAIN, QString, PKod, {})                      \
    X(PLAIN, QString, DpKod, {})                     \
    X(PLAIN, QString, Adi, {})                       \
    X(PLAIN, double, Fiyat, 0.0)
class TMobilStok : public TransferObjectOf<TMobilStok> {
public:
    MORVATEK_FIELDS_TMOBILSTOK(TRANSFER_MEMBER)

    // Copies every field except PKod and DpKod, which keep the receiver's values.
    void Kopyala(const TMobilStok &source);
    static const TypeInfo &staticTypeInfo();
};

class TMobilStoklar : public OwningList<TMobilStoklar, TMobilStok> {
public:
    static const TypeInfo &staticTypeInfo();
};

// One basket or order line. ACIKLAMA is a number here, not a text.
#define MORVATEK_FIELDS_TMOBILSEPET(X)   \
    X(PLAIN, qint32, KARGOID, 0)         \
    X(PLAIN, qint32, StokNo, 0)          \
    X(DATE, double, TARIH, 0.0)          \
    X(PLAIN, qint32, SIRANO, 0)          \
    X(PLAIN, QString, CARIADI, {})       \
    X(DATE, double, VERILISTARIHI, 0.0)  \
    X(PLAIN, qint32, Durum, 0)           \
    X(PLAIN, double, MIKTAR, 0.0)        \
    X(PLAIN, qint32, VERENIDNO, 0)       \
    X(PLAIN, double, NETTUTAR, 0.0)      \
    X(PLAIN, double, KDVLITUTAR, 0.0)    \
    X(PLAIN, double, KDV, 0.0)           \
    X(PLAIN, qint32, AKTAR, 0)           \
    X(PLAIN, QString, SAAT, {})          \
    X(PLAIN, double, VERGITUTARI, 0.0)   \
    X(PLAIN, QString, PKod, {})          \
    X(PLAIN, QString, MODEL, {})         \
    X(PLAIN, double, INDIRIMTUTAR, 0.0)  \
    X(PLAIN, qint32, STOK_STOKNO, 0)     \
    X(PLAIN, double, BIRIMFIYAT, 0.0)    \
    X(PLAIN, qint32, SEC, 0)             \
    X(PLAIN, QString, OEM2, {})          \
    X(PLAIN, QString, OEM3, {})          \
    X(PLAIN, QString, AnaGrup, {})       \
    X(PLAIN, QString, MARKA, {})         \
    X(PLAIN, QString, VEREN, {})         \
    X(PLAIN, QString, STOKADI, {})       \
    X(PLAIN, QString, OEM1, {})          \
    X(PLAIN, qint32, CARINO, 0)          \
    X(PLAIN, qint32, VERENSIRANO, 0)     \
    X(PLAIN, qint32, ACIKLAMA, 0)        \
    X(PLAIN, double, INDIRIMORANI2, 0.0) \
    X(PLAIN, QString, OEM4, {})          \
    X(PLAIN, QString, KUR, {})           \
    X(PLAIN, double, INDIRIMORANI3, 0.0) \
    X(PLAIN, qint32, SIPARISNO, 0)       \
    X(PLAIN, double, IDNO, 0.0)          \
    X(PLAIN, QString, OzelKod, {})       \
    X(PLAIN, QString, DpKod, {})         \
    X(PLAIN, double, KURTL, 0.0)         \
    X(PLAIN, double, INDIRIMORANI1, 0.0) \
    X(PLAIN, QString, DIGERADI, {})      \
    X(PLAIN, QString, Barkod, {})        \
    X(PLAIN, double, TUTAR, 0.0)         \
    X(PLAIN, QString, URETICIKODU, {})   \
    X(PLAIN, double, Kalan, 0.0)         \
    X(PLAIN, QString, FINISHKOD, {})     \
    X(PLAIN, QString, CARIKOD, {})       \
    X(PLAIN, double, NETBIRIMFIYAT, 0.0) \
    X(PLAIN, QString, OemNo, {})         \
    X(PLAIN, qint32, TESLIMID, 0)        \
    X(PLAIN, qint32, ResimVar, 0)        \
    X(PLAIN, QString, Resim, {})
class TMobilSepet : public TransferObjectOf<TMobilSepet> {
public:
    MORVATEK_FIELDS_TMOBILSEPET(TRANSFER_MEMBER)

    // Copies all 53 fields.
    void Kopyala(const TMobilSepet &source);
    static const TypeInfo &staticTypeInfo();
};

class TMobilSepetler : public OwningList<TMobilSepetler, TMobilSepet> {
public:
    static const TypeInfo &staticTypeInfo();
};
