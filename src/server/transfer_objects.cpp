/*
 * Builds, for each transfer class, its type descriptor and its Kopyala copy by expanding the
 * class's field list macro with TRANSFER_ENTRY and TRANSFER_COPY. Every staticTypeInfo returns a
 * function-local static TypeInfo that holds the class name, field_table::create for the class and
 * a span over its field table. The field arrays are static as well, so the span stays valid for
 * the whole program. The three owning lists share listTypeInfo, which gives each of them the
 * FItems array plus a computed FCount.
 */
#include "transfer_objects.h"

#include "field_table.h"

#include <array>

namespace {

// The shared envelope of the owning lists.
template <class List>
std::array<FieldInfo, 2> listFields()
{
    // FCount is derived: its getter reports the element count as int32, and its setter does
    // nothing, so an incoming value is dropped.
    FieldInfo count;
    count.key = "FCount";
    count.type = FieldType::Int32;
    count.get = [](const TransferObject &object) {
        return ScalarValue(static_cast<qint32>(static_cast<const List &>(object).Items.size()));
    };
    count.set = [](TransferObject &, ScalarValue) {};
    // FItems comes before FCount, and this array's order is the order the fields appear in.
    return {field_table::field<&List::Items>("FItems"), count};
}

// One static per class T: the first call builds it, and any later call returns that same object
// whatever name and fields it is given.
template <class T>
const TypeInfo &typeInfoOf(const char *name, std::span<const FieldInfo> fields)
{
    static const TypeInfo info{name, &field_table::create<T>, fields};
    return info;
}

template <class List>
const TypeInfo &listTypeInfo(const char *name)
{
    // Static, because the TypeInfo keeps a span over this array and not a copy.
    static const std::array<FieldInfo, 2> fields = listFields<List>();
    return typeInfoOf<List>(name, fields);
}

} // namespace

void TSiparisDipAyrinti::Kopyala(const TSiparisDipAyrinti &source)
{
    MORVATEK_FIELDS_TSIPARISDIPAYRINTI(TRANSFER_COPY)
}

const TypeInfo &TSiparisDipAyrinti::staticTypeInfo()
{
    using T = TSiparisDipAyrinti;
    static const FieldInfo fields[] = {
        MORVATEK_FIELDS_TSIPARISDIPAYRINTI(TRANSFER_ENTRY)
    };
    return typeInfoOf<T>("baglantiu.TSiparisDipAyrinti", fields);
}

void TTusSonuclari::Kopyala(const TTusSonuclari &source)
{
    MORVATEK_FIELDS_TTUSSONUCLARI(TRANSFER_COPY)
}

const TypeInfo &TTusSonuclari::staticTypeInfo()
{
    using T = TTusSonuclari;
    static const FieldInfo fields[] = {
        MORVATEK_FIELDS_TTUSSONUCLARI(TRANSFER_ENTRY)
    };
    return typeInfoOf<T>("baglantiu.TTusSonuclari", fields);
}

void TMobilCariBilgisi::Kopyala(const TMobilCariBilgisi &source)
{
    MORVATEK_FIELDS_TMOBILCARIBILGISI(TRANSFER_COPY)
}

const TypeInfo &TMobilCariBilgisi::staticTypeInfo()
{
    using T = TMobilCariBilgisi;
    static const FieldInfo fields[] = {
        MORVATEK_FIELDS_TMOBILCARIBILGISI(TRANSFER_ENTRY)
    };
    return typeInfoOf<T>("mobilstokunit.TMobilCariBilgisi", fields);
}

const TypeInfo &TAcilisEkran::staticTypeInfo()
{
    using T = TAcilisEkran;
    static const FieldInfo fields[] = {
        MORVATEK_FIELDS_TACILISEKRAN(TRANSFER_ENTRY)
    };
    return typeInfoOf<T>("mobilstokunit.TAcilisEkran", fields);
}

void TMobilStok::Kopyala(const TMobilStok &source)
{
    // PKod and DpKod are moved out before the copy overwrites them and moved back afterwards, so
    // they keep the receiver's values without being copied.
    QString pKod = std::move(PKod);
    QString dpKod = std::move(DpKod);
    MORVATEK_FIELDS_TMOBILSTOK(TRANSFER_COPY)
    PKod = std::move(pKod);
    DpKod = std::move(dpKod);
}

const TypeInfo &TMobilStok::staticTypeInfo()
{
    using T = TMobilStok;
    static const FieldInfo fields[] = {
        MORVATEK_FIELDS_TMOBILSTOK(TRANSFER_ENTRY)
    };
    return typeInfoOf<T>("mobilstokunit.TMobilStok", fields);
}

void TMobilSepet::Kopyala(const TMobilSepet &source)
{
    MORVATEK_FIELDS_TMOBILSEPET(TRANSFER_COPY)
}

const TypeInfo &TMobilSepet::staticTypeInfo()
{
    using T = TMobilSepet;
    static const FieldInfo fields[] = {
        MORVATEK_FIELDS_TMOBILSEPET(TRANSFER_ENTRY)
    };
    return typeInfoOf<T>("mobilstokunit.TMobilSepet", fields);
}

const TypeInfo &TAcilisEkranlariki::staticTypeInfo()
{
    // A single field, Ekranlar, with no FCount envelope, unlike the owning lists.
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
