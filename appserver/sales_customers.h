#pragma once
#include "call_context.h"
#include "table/memtable.h"

#include <QVariantList>
#include <array>
#include <memory>

// Which customers a salesperson works with, and the customer list of the selection window.
// A type 1 salesperson sees the customers assigned to them, a type 2 user every customer; anyone
// else none. The rule lives here only, for every list, counter and report.
struct CustomerScope {
    QString where;         // a condition on the customers table aliased c
    QVariantList values;   // its bound values
};
CustomerScope customerScope(const CallContext &ctx);

// The customer list (CARILER) of the customers in scope that match `text` (Turkish-folded: every
// word must occur in the code, name, district, city, a phone number or the tax number); an empty
// text lists them all.
std::unique_ptr<MemTable> searchCustomers(CallContext &ctx, const QString &text);

// The customers in scope in one list of the selection window: 1 those with lines in their basket,
// 2 to 7 those with orders in the workflow state of that code (received ... shipped).
std::unique_ptr<MemTable> customersInList(CallContext &ctx, int listCode);

// How many customers in scope have lines in their basket.
int customersWithBasket(CallContext &ctx);

// Orders of the customers in scope, counted per workflow state (order_state).
std::array<int, 6> ordersPerState(CallContext &ctx);
