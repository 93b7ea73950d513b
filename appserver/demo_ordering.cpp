/*
 * Fills the delivery option, cargo type and cargo company tables from three constant arrays with
 * fixed ids. Each row gets a sort_order counted from 1 in array order. Companies refer to cargo
 * types by id, so the cargo types are inserted before them. Orders seeded elsewhere use delivery
 * option 2, cargo type 1 and company 1.
 */
#include "demo_ordering.h"

#include "database.h"

namespace {

struct Option {
    int id;
    const char *name;
};

// cargoType is a kCargoTypes id. The same company name can appear under several types, each time
// with its own id.
struct CargoCompany {
    int id;
    int cargoType;
    const char *name;
    const char *notice;
};

// The client preselects the second delivery option, so the usual choice comes second.
constexpr Option kDeliveryOptions[] = {
    {1, "Gel Al"},
    {2, "Kargo ile Gönderim"},
    {3, "Servis ile Teslim"},
};

constexpr Option kCargoTypes[] = {
    {1, "Alıcı Ödemeli"},
    {2, "Gönderici Ödemeli"},
    {3, "Anlaşmalı Ambar"},
};

constexpr CargoCompany kCargoCompanies[] = {
    {1, 1, "Anadolu Kargo", "Saat 16:00'ya kadar verilen siparişler aynı gün kargoya teslim edilir."},
    {2, 1, "Marmara Ekspres", "Hafta sonu teslimat yapılmamaktadır."},
    {3, 2, "Anadolu Kargo", "500 TL üzeri siparişlerde kargo ücreti firmamıza aittir."},
    {4, 2, "Ege Lojistik", ""},
    {5, 3, "Karadeniz Nakliyat Ambarı", "Ambar teslimlerinde irsaliye ile birlikte gönderilir."},
};

} // namespace

void seedDemoOrdering(QSqlDatabase &db)
{
    // The counter restarts for each table, so sort_order follows array position; the second
    // delivery option gets 2.
    int order = 0;
    for (const Option &o : kDeliveryOptions)
        runQuery(db, QStringLiteral("INSERT INTO delivery_options (id, name, sort_order) VALUES (?, ?, ?)"),
                 {o.id, QString::fromUtf8(o.name), ++order});
    order = 0;
    for (const Option &o : kCargoTypes)
        runQuery(db, QStringLiteral("INSERT INTO cargo_types (id, name, sort_order) VALUES (?, ?, ?)"),
                 {o.id, QString::fromUtf8(o.name), ++order});
    order = 0;
    for (const CargoCompany &c : kCargoCompanies)
        runQuery(db,
                 QStringLiteral("INSERT INTO cargo_companies (id, cargo_type_id, name, notice, sort_order)"
                                " VALUES (?, ?, ?, ?, ?)"),
                 {c.id, c.cargoType, QString::fromUtf8(c.name), QString::fromUtf8(c.notice), ++order});
}
