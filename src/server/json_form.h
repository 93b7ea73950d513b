#pragma once
#include <QByteArray>
#include <QCborValue>
#include <QString>
#include <QStringView>
#include <memory>
#include <span>
#include <variant>
#include <vector>

// The JSON object form in which the login record and the transfer objects cross a remote call:
//   {"type": "<unit>.<class>", "id": n, "fields": {"F...": value, ...}}   (keys in this order)
//   {"type": "<unit>.<class>", "ref": n}                                    (an object met before)
// It travels on our wire as its CBOR equivalent (a QCborMap keeps insertion order, which the form
// needs; QJsonObject would sort the keys). Each class describes itself once in a TypeInfo, so the
// writer and the reader below are the only JSON code.

struct TypeInfo;

class TransferObject {
public:
    virtual ~TransferObject();
    virtual const TypeInfo &typeInfo() const = 0;

protected:
    TransferObject() = default;
    TransferObject(const TransferObject &) = default;
    TransferObject &operator=(const TransferObject &) = default;
};

// Gives a class its typeInfo() from its static Derived::staticTypeInfo().
template <class Derived>
class TransferObjectOf : public TransferObject {
public:
    const TypeInfo &typeInfo() const override { return Derived::staticTypeInfo(); }
};

enum class FieldType { Text, Int32, Double, Date, Bool, Object, ObjectArray };

// A scalar field's value: QString for Text, qint32 for Int32, double for Double and Date, bool for Bool.
using ScalarValue = std::variant<QString, qint32, double, bool>;

struct FieldInfo {
    const char *key = nullptr;   // the JSON key, with its leading "F"
    FieldType type = FieldType::Text;

    // Scalar fields.
    ScalarValue (*get)(const TransferObject &object) = nullptr;
    void (*set)(TransferObject &object, ScalarValue value) = nullptr;

    // Object fields (no entry when null, else one) and object arrays (the elements in order).
    const TypeInfo &(*objectType)() = nullptr;   // the class every element must have
    std::vector<const TransferObject *> (*objects)(const TransferObject &object) = nullptr;
    void (*setObjects)(TransferObject &object, std::vector<std::unique_ptr<TransferObject>> objects) = nullptr;
};

struct TypeInfo {
    const char *name;                              // unit name, a point, class name
    std::unique_ptr<TransferObject> (*create)();   // an object with the class's defaults
    std::span<const FieldInfo> fields;             // declaration order
};

// The registry: exactly the eleven classes that cross the remote interface. Null for other names.
const TypeInfo *findType(QStringView fullTypeName);
using TypeLookup = const TypeInfo *(*)(QStringView fullTypeName);

// Null when object is null. Objects are numbered from 1 depth-first in field order; an object
// reached again in the same pass is written as a reference.
QCborValue toJsonForm(const TransferObject *object);

// The JSON text of the form: compact, keys in order, numbers in general format (15 significant digits).
QByteArray toJsonText(const TransferObject *object);

// Reads a form strictly: unknown types or keys, values of the wrong kind, unknown or cyclic refs,
// and objects with neither "id" nor "ref" throw RemoteError; nothing half-read survives.
// A null value gives nullptr. With `expected` set, the root must be of that class.
// A ref stands for a copy of the object read under that id: our objects own their parts.
std::unique_ptr<TransferObject> fromJsonForm(const QCborValue &value, const TypeInfo *expected = nullptr,
                                             TypeLookup lookup = findType);

template <class T>
std::unique_ptr<T> fromJsonFormAs(const QCborValue &value)
{
    std::unique_ptr<TransferObject> object = fromJsonForm(value, &T::staticTypeInfo());
    return std::unique_ptr<T>(static_cast<T *>(object.release()));
}
