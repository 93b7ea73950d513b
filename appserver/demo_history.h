#pragma once
#include <QSqlDatabase>

// Months of history for the demo customer 1001: orders in every state with notes, partly delivered
// lines, invoices, collections and a payment, and a statement whose balance crosses zero. Runs
// inside the demo seed's transaction, after the stock catalogue and the ordering options.
void seedDemoHistory(QSqlDatabase &db);
