#pragma once
#include <QSqlDatabase>

// The demo's announcements (every kind of jump), scrolling text, animated banner, rates, three
// opening adverts and a few documents (a PDF price list and a spreadsheet). The documents' files go
// to the documents folder beside the database `db` is open on.
void seedDemoInfo(QSqlDatabase &db);
