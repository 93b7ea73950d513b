#include "login_record.h"

#include "server/field_table.h"

void TSonucBilgisi::Kopyala(const TSonucBilgisi &source)
{
    *this = source;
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
    static const FieldInfo fields[] = {
        TRANSFER_FIELD(T, BILGISAYARID),  TRANSFER_FIELD(T, SaticiMail),    TRANSFER_FIELD(T, Sirano),
        TRANSFER_FIELD(T, CariAdi),       TRANSFER_FIELD(T, SIFRE),         TRANSFER_FIELD(T, SaticiNo),
        TRANSFER_FIELD(T, CARINO),        TRANSFER_FIELD(T, AKTIF),         TRANSFER_FIELD(T, Kullanicimail),
        TRANSFER_FIELD(T, ADI),           TRANSFER_FIELD(T, SaticiTelefon), TRANSFER_FIELD(T, carikod),
        TRANSFER_FIELD(T, Varmi),         TRANSFER_FIELD(T, SaticiAdi),     TRANSFER_FIELD(T, BilgiSayarAdi),
        TRANSFER_FIELD(T, Disip),         TRANSFER_FIELD(T, Icip),          TRANSFER_FIELD(T, BilgisayarKullanici),
        TRANSFER_FIELD(T, MusteriTipi),   TRANSFER_FIELD(T, Version),
    };
    static const TypeInfo info{"baglantiu.TSonucBilgisi", &field_table::create<T>, fields};
    return info;
}
