#pragma once
#include <QIcon>

// The availability status DURUM of a stock line, 0 to 5 (0 "Yok", 1 "Var", 2 "Telefon Açınız",
// 3 "Yolda", 4 "Özel Sipariş", 5 "Tedarik Sürecinde"). The main window's legend and every grid's
// status column show these icons; any other value has none (a null icon).
QIcon statusIcon(int durum);

inline constexpr int kStatusCount = 6;
