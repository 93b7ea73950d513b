#pragma once
#include <QSqlDatabase>

// The demo's delivery options, cargo types and cargo companies (with their notices), so an order can
// be sent from the demo basket. Runs inside the demo seed's transaction.
void seedDemoOrdering(QSqlDatabase &db);
