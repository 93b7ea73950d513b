// Reading the JSON object form (see json_form.h): strict, and safe against hostile input.
#include "json_form.h"
#include "remote_error.h"

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The top form has depth 0 and read rejects any depth above 32, so at most 33 nested levels are
// accepted.
constexpr int kMaxDepth = 32;           // our classes nest two deep; a deeper value is hostile
// The counter spans the whole read, across every ref and the nested parts each ref copies.
constexpr int kMaxRefCopies = 100000;   // a ref makes a copy: bound what a few bytes of refs can build

[[noreturn]] void fail(const QString &message)
{
    throw RemoteError(message);
}

QString describe(const QCborValue &value)
{
    // Text longer than 60 characters is cut to 57 plus "...", so a message quotes at most 60.
    QString text = value.toDiagnosticNotation(QCborValue::Compact);
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("...");
    return text;
}

QString typeWord(FieldType type)
{
    switch (type) {
    case FieldType::Text: return QStringLiteral("text");
    case FieldType::Int32: return QStringLiteral("int32");
    case FieldType::Double: return QStringLiteral("double");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Bool: return QStringLiteral("boolean");
    case FieldType::Object: return QStringLiteral("object");
    case FieldType::ObjectArray: return QStringLiteral("array of objects");
    }
    return {};
}

// CBOR carries numbers as integers or floats; fields also take numbers written as text ("." decimals).
std::optional<double> numberOf(const QCborValue &value, bool acceptText)
{
    if (value.isInteger())
        return static_cast<double>(value.toInteger());
    if (value.isDouble())
        return value.toDouble();
    if (acceptText && value.isString()) {
        bool ok = false;
        // The text must parse completely. Text that parses to infinity or NaN is refused.
        const double number = value.toString().toDouble(&ok);   // C locale: "." whatever the user's locale
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

std::optional<qint32> int32Of(const QCborValue &value, bool acceptText)
{
    const std::optional<double> number = numberOf(value, acceptText);
    // For example, 3.0 is accepted, 3.5 fails as not whole, and 2147483648 fails the range check.
    if (!number || *number != std::trunc(*number) || *number < std::numeric_limits<qint32>::min()
        || *number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*number);
}

std::optional<ScalarValue> scalarOf(const QCborValue &value, FieldType type)
{
    switch (type) {
    // A Text field also takes numbers: integer 42 becomes "42", and a float becomes text with up
    // to 15 significant digits.
    case FieldType::Text:
        if (value.isString())
            return value.toString();
        if (value.isInteger())
            return QString::number(value.toInteger());
        if (value.isDouble())
            return QString::number(value.toDouble(), 'g', 15);
        break;
    case FieldType::Int32:
        if (const std::optional<qint32> number = int32Of(value, true))
            return *number;
        break;
    case FieldType::Double:
    case FieldType::Date:
        if (const std::optional<double> number = numberOf(value, true))
            return *number;
        break;
    case FieldType::Bool:
        // A Bool field takes only a CBOR boolean, so 0, 1 or "true" are refused.
        if (value.isBool())
            return value.toBool();
        break;
    case FieldType::Object:
    // Object fields never reach this switch, because readField sends them down the setObjects
    // path.
    case FieldType::ObjectArray:
        break;
    }
    return std::nullopt;
}

// A null value resets a scalar field to this empty value instead of being refused.
ScalarValue emptyValue(FieldType type)
{
    switch (type) {
    case FieldType::Int32: return qint32(0);
    case FieldType::Double:
    case FieldType::Date: return 0.0;
    case FieldType::Bool: return false;
    default: return QString();
    }
}

// Fields usually arrive in declaration order, so the one after the last match is tried first.
const FieldInfo *findField(const TypeInfo &type, const QString &key, std::size_t &next)
{
    // For example, with keys A, B, C read in order, each match sets next one past itself, so every
    // lookup hits this first check. An out-of-order key falls back to the full scan, and next then
    // restarts after it.
    const std::span<const FieldInfo> fields = type.fields;
    if (next < fields.size() && key == QLatin1String(fields[next].key))
        return &fields[next++];
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (key == QLatin1String(fields[i].key)) {
            next = i + 1;
            return &fields[i];
        }
    }
    return nullptr;
}

class FormReader {
public:
    explicit FormReader(TypeLookup lookup) : m_lookup(lookup) {}

    std::unique_ptr<TransferObject> read(const QCborValue &value, const TypeInfo *expected, int depth)
    {
        // read runs for every object form and every ref, nested ones included.
        if (!value.isMap())
            fail(QStringLiteral("An object form must be a map, not %1").arg(describe(value)));
        if (depth > kMaxDepth)
            fail(QStringLiteral("Objects are nested deeper than %1 levels").arg(kMaxDepth));
        const QCborMap form = value.toMap();
        const QCborValue typeName = form.value(QLatin1String("type"));
        if (!typeName.isString())
            fail(QStringLiteral("\"type\" of an object form is not a text: %1").arg(describe(typeName)));
        // When a form has both "id" and "ref", it is read as a new object and "ref" is ignored.
        if (form.contains(QLatin1String("id")))
            return readObject(form, typeName.toString(), expected, depth);
        if (form.contains(QLatin1String("ref")))
            return copyOfRef(form.value(QLatin1String("ref")), typeName.toString(), expected);
        fail(QStringLiteral("The object form of %1 has neither \"id\" nor \"ref\"").arg(typeName.toString()));
    }

private:
    struct Entry {
        // This is a non-owning pointer into the tree being built.
        const TransferObject *object;
        bool complete;   // false while its own fields are being read
    };

    std::unique_ptr<TransferObject> readObject(const QCborMap &form, const QString &typeName,
                                               const TypeInfo *expected, int depth)
    {
        const TypeInfo *type = m_lookup(typeName);
        if (!type)
            fail(QStringLiteral("Unknown type \"%1\"").arg(typeName));
        // The type is checked against what the field declares before the id is examined, so a
        // wrong type fails first.
        requireType(*type, expected);
        const QCborValue idValue = form.value(QLatin1String("id"));
        const std::optional<qint32> id = int32Of(idValue, false);
        if (!id)
            fail(QStringLiteral("\"id\" of %1 is not a whole number: %2").arg(typeName, describe(idValue)));
        // Ids must be unique over the whole form, nested objects included.
        if (m_objects.contains(*id))
            fail(QStringLiteral("Object id %1 is used twice").arg(*id));
        const QCborValue fields = form.value(QLatin1String("fields"));
        if (!fields.isMap())
            fail(QStringLiteral("\"fields\" of %1 is not a map: %2").arg(typeName, describe(fields)));

        std::unique_ptr<TransferObject> object = type->create();
        // The object is registered as incomplete before its fields are read, so copyOfRef detects
        // a ref to it from inside its own fields as a cycle.
        m_objects.insert(*id, {object.get(), false});
        readFields(*object, *type, fields.toMap(), depth);
        m_objects[*id].complete = true;
        return object;
    }

    void readFields(TransferObject &object, const TypeInfo &type, const QCborMap &fields, int depth)
    {
        std::size_t next = 0;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            const QCborValue key = it.key();
            // A non-text key fails like an unknown one. Fields missing from the map keep the
            // values create() gave them.
            const FieldInfo *field = key.isString() ? findField(type, key.toString(), next) : nullptr;
            if (!field)
                fail(QStringLiteral("%1 is not a field of %2").arg(describe(key), QLatin1String(type.name)));
            readField(object, type, *field, it.value(), depth);
        }
    }

    void readField(TransferObject &object, const TypeInfo &type, const FieldInfo &field, const QCborValue &value,
                   int depth)
    {
        const auto refuse = [&](const QCborValue &offending) {
            fail(QStringLiteral("Field %1 of %2 cannot take %3: %4 expected")
                     .arg(QLatin1String(field.key), QLatin1String(type.name), describe(offending),
                          typeWord(field.type)));
        };
        // Scalar rows have no setObjects; object rows go on below.
        if (!field.setObjects) {
            if (value.isNull()) {
                field.set(object, emptyValue(field.type));
                return;
            }
            std::optional<ScalarValue> scalar = scalarOf(value, field.type);
            if (!scalar)
                refuse(value);
            field.set(object, std::move(*scalar));
            return;
        }

        std::vector<std::unique_ptr<TransferObject>> items;
        // A single Object field is passed as a list of one item. A null value passes an empty
        // list, which clears the field.
        if (field.type == FieldType::Object && value.isMap()) {
            items.push_back(read(value, &field.objectType(), depth + 1));
        } else if (field.type == FieldType::ObjectArray && value.isArray()) {
            const QCborArray array = value.toArray();
            // An item that is not a map is refused here, so the message names the field instead of
            // coming from read.
            for (qsizetype i = 0; i < array.size(); ++i) {
                if (!array.at(i).isMap())
                    refuse(array.at(i));
                items.push_back(read(array.at(i), &field.objectType(), depth + 1));
            }
        } else if (!value.isNull()) {
            refuse(value);
        }
        field.setObjects(object, std::move(items));
    }

    // Our objects own their parts, so a ref stands for a copy of the object read under that id.
    std::unique_ptr<TransferObject> copyOfRef(const QCborValue &refValue, const QString &typeName,
                                              const TypeInfo *expected)
    {
        const std::optional<qint32> ref = int32Of(refValue, false);
        if (!ref)
            fail(QStringLiteral("\"ref\" of %1 is not a whole number: %2").arg(typeName, describe(refValue)));
        // Only ids read earlier in the document can be referenced, so a forward ref fails.
        const auto entry = m_objects.constFind(*ref);
        if (entry == m_objects.cend())
            fail(QStringLiteral("Reference %1 names no object read before").arg(*ref));
        if (!entry->complete)
            fail(QStringLiteral("Reference %1 names an object that contains it").arg(*ref));
        const TypeInfo &type = entry->object->typeInfo();
        // The type named in the ref form must equal the actual type of the object read under that
        // id.
        if (typeName != QLatin1String(type.name))
            fail(QStringLiteral("Reference %1 names a %2, not a %3").arg(*ref).arg(QLatin1String(type.name), typeName));
        requireType(type, expected);
        return copyOf(*entry->object);
    }

    std::unique_ptr<TransferObject> copyOf(const TransferObject &source)
    {
        // Every copied object counts, nested ones included. A ref to an object with three parts
        // costs four.
        if (++m_copies > kMaxRefCopies)
            fail(QStringLiteral("References copy more than %1 objects").arg(kMaxRefCopies));
        const TypeInfo &type = source.typeInfo();
        std::unique_ptr<TransferObject> copy = type.create();
        // Walks every field of the type: nested objects are copied recursively, and scalars go
        // through get and set.
        for (const FieldInfo &field : type.fields) {
            if (field.setObjects) {
                std::vector<std::unique_ptr<TransferObject>> items;
                for (const TransferObject *item : field.objects(source))
                    items.push_back(copyOf(*item));
                field.setObjects(*copy, std::move(items));
            } else {
                field.set(*copy, field.get(source));
            }
        }
        return copy;
    }

    static void requireType(const TypeInfo &type, const TypeInfo *expected)
    {
        // Types are compared by address, with no subtyping. A null expected accepts any type.
        if (expected && &type != expected)
            fail(QStringLiteral("Expected an object of type %1, not %2")
                     .arg(QLatin1String(expected->name), QLatin1String(type.name)));
    }

    TypeLookup m_lookup;
    QHash<qint32, Entry> m_objects;
    int m_copies = 0;
};

} // namespace

std::unique_ptr<TransferObject> fromJsonForm(const QCborValue &value, const TypeInfo *expected, TypeLookup lookup)
{
    // A null or undefined top value gives no object instead of an error; nested nulls are handled
    // by readField.
    if (value.isNull() || value.isUndefined())
        return nullptr;
    // A fresh reader is made for each call, so ids and the copy count never carry over between
    // forms.
    return FormReader(lookup).read(value, expected, 0);
}
