#include "methods_sales.h"

#include "order_states.h"
#include "sales_customers.h"
#include "sales_reports.h"

namespace {

void cariAra(CallContext &ctx, rpc::CariAra &args)
{
    args.result = searchCustomers(ctx, args.aranan);
}

void cariSepetVer(CallContext &ctx, rpc::CariSepetVer &args)
{
    args.result = customersInList(ctx, args.n);
}

// A salesperson's record names the customer they act for, or none yet; either way the count is
// over every customer they work with.
void sepetSayisi(CallContext &ctx, rpc::SepetSayisi &args)
{
    ctx.selectedCustomer(args.bil ? args.bil->CARINO : 0);
    args.result = customersWithBasket(ctx);
}

// Counted for the connection's proven user: the record the client sends is a default one.
void tusSonuclariVer(CallContext &ctx, rpc::TusSonuclariVer &args)
{
    const std::array<int, 6> counts = ordersPerState(ctx);
    auto result = std::make_unique<TTusSonuclari>();
    result->Alindi = counts[order_state::Received];
    result->Onaylandi = counts[order_state::Approved];
    result->Goruldu = counts[order_state::Seen];
    result->ParcaliHazirlandi = counts[order_state::PartlyPrepared];
    result->Hazirlandi = counts[order_state::Prepared];
    result->SevkEdildi = counts[order_state::Shipped];
    args.result = std::move(result);
}

// The report number travels twice (raporno, bolum); idno is the caller, whom the connection names.
void raporGetir(CallContext &ctx, rpc::RaporGetir &args)
{
    if (args.bolum != args.raporno)
        throw RemoteError(QStringLiteral("Rapor bölümü rapor numarasıyla aynı olmalıdır."),
                          QStringLiteral("InvalidParameter"));
    const qint32 customer = ctx.selectedCustomer(args.carino);
    args.result = makeReport(ctx, {args.raporno, customer, args.saticiadi, args.tarih1, args.tarih2});
    args.size = args.result.size();
}

} // namespace

void registerSalesMethods(MethodRegistry &registry)
{
    registry.add(cariAra);
    registry.add(cariSepetVer);
    registry.add(sepetSayisi);
    registry.add(tusSonuclariVer);
    registry.add(raporGetir);
}
