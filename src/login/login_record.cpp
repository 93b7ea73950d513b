/*
 * The field list macro expands once into per-field copy statements and once into field table
 * entries, so a field added to the list reaches both.
 */
#include "login_record.h"

#include "server/field_table.h"

void TSonucBilgisi::Kopyala(const TSonucBilgisi &source)
{
    MORVATEK_FIELDS_TSONUCBILGISI(TRANSFER_COPY)
}

std::unique_ptr<TSonucBilgisi> copyOfRecord(const TSonucBilgisi &source)
{
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(source);
    return copy;
}

const TypeInfo &TSonucBilgisi::staticTypeInfo()
{
    using T = TSonucBilgisi;
    // Built once, on the first call.
    static const FieldInfo fields[] = {
        MORVATEK_FIELDS_TSONUCBILGISI(TRANSFER_ENTRY)
    };
    static const TypeInfo info{"baglantiu.TSonucBilgisi", &field_table::create<T>, fields};
    return info;
}
