#pragma once
#include "table/memtable.h"

#include <QByteArray>
#include <QCborValue>
#include <QJsonArray>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace wire {

// What a parameter slot or a result carries. Both peers know each method's slot kinds from the
// catalogue, so the wire itself carries plain CBOR items without kind tags.
enum class Kind : quint8 { None, Text, Int32, Int64, Double, Bool, Table, Stream, JsonArray, Object, Callback };

const char *kindName(Kind kind);

// One slot's value. Objects travel as their JSON form (a CBOR map; null when absent);
// callbacks cannot cross this protocol and travel as null.
using Value = std::variant<std::monostate, QString, qint32, qint64, double, bool, std::unique_ptr<MemTable>,
                           QByteArray, QJsonArray, QCborValue>;
using Values = std::vector<Value>;

} // namespace wire
