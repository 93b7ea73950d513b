#pragma once
#include <QList>

class Session;

// "Tekrar Sipariş Ver": the lines of order `idno` go back into the basket. The server prices every
// line as it stands today (a customer's from the catalogue; dealer staff keep their earlier price
// only within today's limits). Lines the server refuses, an item no longer sold for one, are named
// together in one message. `onlyLines` (line numbers, SIRANO) limits it to those lines. Returns how
// many lines were added, -1 when the order could not be read.
int reorder(Session &session, qint32 idno, const QList<qint32> &onlyLines = {});
