#pragma once
// The back-office verbs of account history (history_backoffice.h): order-state, order-note,
// deliver, invoice, collect.
void registerHistoryAdminVerbs();
