#pragma once
#include <QString>

// The workflow states an order passes through (orders.status). A new order is received (0); the
// dealer's staff move it on with the back-office command.
namespace order_state {
inline constexpr int Received = 0;         // Alındı
inline constexpr int Approved = 1;         // Onaylandı
inline constexpr int Seen = 2;             // Görüldü
inline constexpr int PartlyPrepared = 3;   // Parçalı hazırlandı
inline constexpr int Prepared = 4;         // Hazırlandı
inline constexpr int Shipped = 5;          // Sevk edildi
inline constexpr int Count = 6;

// The state's name as the dealer's staff and the reports write it.
QString name(int state);
} // namespace order_state
