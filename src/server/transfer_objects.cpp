#include "transfer_objects.h"

#include "field_table.h"

#include <array>

namespace {

// The shared envelope of the owning lists.
template <class List>
std::array<FieldInfo, 2> listFields()
{
    FieldInfo count;
    count.key = "FCount";
    count.type = FieldType::Int32;
    count.get = [](const TransferObject &object) {
        return ScalarValue(static_cast<qint32>(static_cast<const List &>(object).Items.size()));
    };
    count.set = [](TransferObject &, ScalarValue) {};
    return {field_table::field<&List::Items>("FItems"), count};
}

template <class T>
const TypeInfo &typeInfoOf(const char *name, std::span<const FieldInfo> fields)
{
    static const TypeInfo info{name, &field_table::create<T>, fields};
    return info;
}

template <class List>
const TypeInfo &listTypeInfo(const char *name)
{
    static const std::array<FieldInfo, 2> fields = listFields<List>();
    return typeInfoOf<List>(name, fields);
}

} // namespace

void TSiparisDipAyrinti::Kopyala(const TSiparisDipAyrinti &source)
{
    *this = source;
}

const TypeInfo &TSiparisDipAyrinti::staticTypeInfo()
{
    using T = TSiparisDipAyrinti;
    static const FieldInfo fields[] = {
        TRANSFER_FIELD(T, SizinMesaj), TRANSFER_FIELD(T, Durumu), TRANSFER_FIELD(T, Veren),
        TRANSFER_FIELD(T, Kargo), TRANSFER_FIELD(T, BizimMesaj), TRANSFER_FIELD(T, TeslimCinsi),
        TRANSFER_FIELD(T, KargoCinsi), TRANSFER_FIELD(T, SaticiNotu),
    };
    return typeInfoOf<T>("baglantiu.TSiparisDipAyrinti", fields);
}

void TTusSonuclari::Kopyala(const TTusSonuclari &source)
{
    *this = source;
}

const TypeInfo &TTusSonuclari::staticTypeInfo()
{
    using T = TTusSonuclari;
    static const FieldInfo fields[] = {
        TRANSFER_FIELD(T, Alindi), TRANSFER_FIELD(T, Onaylandi), TRANSFER_FIELD(T, ParcaliHazirlandi),
        TRANSFER_FIELD(T, SevkEdildi), TRANSFER_FIELD(T, Hazirlandi), TRANSFER_FIELD(T, Goruldu),
    };
    return typeInfoOf<T>("baglantiu.TTusSonuclari", fields);
}

void TMobilCariBilgisi::Kopyala(const TMobilCariBilgisi &source)
{
    *this = source;
}

const TypeInfo &TMobilCariBilgisi::staticTypeInfo()
{
    using T = TMobilCariBilgisi;
    static const FieldInfo fields[] = {
        TRANSFER_FIELD(T, BILGISAYARID), TRANSFER_FIELD(T, SEHIR), TRANSFER_FIELD(T, FAX1),
        TRANSFER_FIELD(T, SATICIMAIL), TRANSFER_FIELD(T, SATICIADI), TRANSFER_FIELD(T, CARIADI),
        TRANSFER_FIELD(T, EMAIL), TRANSFER_FIELD(T, VERGIDAIRESI), TRANSFER_FIELD(T, YETKILI),
        TRANSFER_FIELD(T, AltGrup), TRANSFER_FIELD(T, TEL2), TRANSFER_FIELD(T, SIFRE),
        TRANSFER_FIELD(T, GSM), TRANSFER_FIELD(T, TEL1), TRANSFER_FIELD(T, ADRES2),
        TRANSFER_FIELD(T, TLBORC), TRANSFER_FIELD(T, TLALACAK), TRANSFER_FIELD(T, ADRES1),
        TRANSFER_FIELD(T, ULKE), TRANSFER_FIELD(T, AnaGrup), TRANSFER_FIELD(T, CARINO),
        TRANSFER_FIELD(T, TLBAKIYE), TRANSFER_FIELD(T, VERGINO), TRANSFER_FIELD(T, MAIL),
        TRANSFER_FIELD(T, OzelKod), TRANSFER_FIELD(T, KULLANICIADI), TRANSFER_FIELD(T, SATICITELEFON),
        TRANSFER_FIELD(T, CARIKOD), TRANSFER_FIELD(T, FAX2), TRANSFER_FIELD(T, ILCE),
    };
    return typeInfoOf<T>("mobilstokunit.TMobilCariBilgisi", fields);
}

const TypeInfo &TAcilisEkran::staticTypeInfo()
{
    using T = TAcilisEkran;
    static const FieldInfo fields[] = {
        TRANSFER_FIELD(T, SiraNo), TRANSFER_FIELD(T, Resim), TRANSFER_FIELD(T, Baslik),
        TRANSFER_FIELD(T, Arama),
    };
    return typeInfoOf<T>("mobilstokunit.TAcilisEkran", fields);
}

void TMobilStok::Kopyala(const TMobilStok &source)
{
    QString pKod = std::move(PKod);
    QString dpKod = std::move(DpKod);
    *this = source;
    PKod = std::move(pKod);
    DpKod = std::move(dpKod);
}

const TypeInfo &TMobilStok::staticTypeInfo()
{
    using T = TMobilStok;
    static const FieldInfo fields[] = {
        TRANSFER_FIELD(T, StokNo), TRANSFER_FIELD(T, ResimVar), TRANSFER_FIELD(T, Resim),
        TRANSFER_FIELD(T, Yeni), TRANSFER_FIELD(T, Departman), TRANSFER_FIELD(T, VerilenSiparis),
        TRANSFER_FIELD(T, AltGrup), TRANSFER_FIELD(T, Durum), TRANSFER_FIELD(T, Renk),
        TRANSFER_FIELD(T, Birim), TRANSFER_FIELD(T, KDV), TRANSFER_FIELD(T, AlinanSiparis),
        TRANSFER_FIELD(T, Isk2), TRANSFER_FIELD(T, AnaGrup), TRANSFER_FIELD(T, Kod),
        TRANSFER_FIELD(T, Isk3), TRANSFER_FIELD(T, ListeFiyati), TRANSFER_FIELD(T, Beden),
        TRANSFER_FIELD(T, NetFiyat), TRANSFER_FIELD(T, Isk1), TRANSFER_FIELD(T, KDVliFiyat),
        TRANSFER_FIELD(T, Isk4), TRANSFER_FIELD(T, OzelKod), TRANSFER_FIELD(T, Kampnayali),
        TRANSFER_FIELD(T, Barkod), TRANSFER_FIELD(T, IndirimOran), TRANSFER_FIELD(T, Kalan),
        TRANSFER_FIELD(T, UreticiKod), TRANSFER_FIELD(T, KampanyaliFiyat), TRANSFER_FIELD(T, OemNo),
        TRANSFER_FIELD(T, BarkodNo), TRANSFER_FIELD(T, PKod), TRANSFER_FIELD(T, DpKod),
        TRANSFER_FIELD(T, Adi), TRANSFER_FIELD(T, Fiyat),
    };
    return typeInfoOf<T>("mobilstokunit.TMobilStok", fields);
}

void TMobilSepet::Kopyala(const TMobilSepet &source)
{
    *this = source;
}

const TypeInfo &TMobilSepet::staticTypeInfo()
{
    using T = TMobilSepet;
    static const FieldInfo fields[] = {
        TRANSFER_FIELD(T, KARGOID), TRANSFER_FIELD(T, StokNo), TRANSFER_DATE_FIELD(T, TARIH),
        TRANSFER_FIELD(T, SIRANO), TRANSFER_FIELD(T, CARIADI), TRANSFER_DATE_FIELD(T, VERILISTARIHI),
        TRANSFER_FIELD(T, Durum), TRANSFER_FIELD(T, MIKTAR), TRANSFER_FIELD(T, VERENIDNO),
        TRANSFER_FIELD(T, NETTUTAR), TRANSFER_FIELD(T, KDVLITUTAR), TRANSFER_FIELD(T, KDV),
        TRANSFER_FIELD(T, AKTAR), TRANSFER_FIELD(T, SAAT), TRANSFER_FIELD(T, VERGITUTARI),
        TRANSFER_FIELD(T, PKod), TRANSFER_FIELD(T, MODEL), TRANSFER_FIELD(T, INDIRIMTUTAR),
        TRANSFER_FIELD(T, STOK_STOKNO), TRANSFER_FIELD(T, BIRIMFIYAT), TRANSFER_FIELD(T, SEC),
        TRANSFER_FIELD(T, OEM2), TRANSFER_FIELD(T, OEM3), TRANSFER_FIELD(T, AnaGrup),
        TRANSFER_FIELD(T, MARKA), TRANSFER_FIELD(T, VEREN), TRANSFER_FIELD(T, STOKADI),
        TRANSFER_FIELD(T, OEM1), TRANSFER_FIELD(T, CARINO), TRANSFER_FIELD(T, VERENSIRANO),
        TRANSFER_FIELD(T, ACIKLAMA), TRANSFER_FIELD(T, INDIRIMORANI2), TRANSFER_FIELD(T, OEM4),
        TRANSFER_FIELD(T, KUR), TRANSFER_FIELD(T, INDIRIMORANI3), TRANSFER_FIELD(T, SIPARISNO),
        TRANSFER_FIELD(T, IDNO), TRANSFER_FIELD(T, OzelKod), TRANSFER_FIELD(T, DpKod),
        TRANSFER_FIELD(T, KURTL), TRANSFER_FIELD(T, INDIRIMORANI1), TRANSFER_FIELD(T, DIGERADI),
        TRANSFER_FIELD(T, Barkod), TRANSFER_FIELD(T, TUTAR), TRANSFER_FIELD(T, URETICIKODU),
        TRANSFER_FIELD(T, Kalan), TRANSFER_FIELD(T, FINISHKOD), TRANSFER_FIELD(T, CARIKOD),
        TRANSFER_FIELD(T, NETBIRIMFIYAT), TRANSFER_FIELD(T, OemNo), TRANSFER_FIELD(T, TESLIMID),
        TRANSFER_FIELD(T, ResimVar), TRANSFER_FIELD(T, Resim),
    };
    return typeInfoOf<T>("mobilstokunit.TMobilSepet", fields);
}

const TypeInfo &TAcilisEkranlariki::staticTypeInfo()
{
    static const FieldInfo fields[] = {TRANSFER_FIELD(TAcilisEkranlariki, Ekranlar)};
    return typeInfoOf<TAcilisEkranlariki>("mobilstokunit.TAcilisEkranlariki", fields);
}

const TypeInfo &TAcilisEkranlar::staticTypeInfo()
{
    return listTypeInfo<TAcilisEkranlar>("mobilstokunit.TAcilisEkranlar");
}

const TypeInfo &TMobilStoklar::staticTypeInfo()
{
    return listTypeInfo<TMobilStoklar>("mobilstokunit.TMobilStoklar");
}

const TypeInfo &TMobilSepetler::staticTypeInfo()
{
    return listTypeInfo<TMobilSepetler>("mobilstokunit.TMobilSepetler");
}
