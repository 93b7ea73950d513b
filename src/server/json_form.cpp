/*
 * Turns transfer objects into the ordered type/id/fields form and prints that form as compact JSON
 * text. findType looks a full type name up in a fixed table of classes and returns null for any
 * other name. toJsonForm runs one FormWriter pass: it walks each object's TypeInfo field list
 * recursively, gives each newly met object the next id and writes any repeat as a ref. toJsonText
 * then prints that CBOR value through appendJson, which escapes strings byte by byte and writes
 * non-finite doubles as null.
 */
#include "json_form.h"

#include "login/login_record.h"
#include "transfer_objects.h"

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <array>
#include <cmath>

TransferObject::~TransferObject() = default;

// Linear search over the table, comparing the name with each class's static TypeInfo name; the
// returned pointer refers to that static TypeInfo.
const TypeInfo *findType(QStringView fullTypeName)
{
    static constexpr std::array<const TypeInfo &(*)(), 11> registry = {
        &TSonucBilgisi::staticTypeInfo,     &TSiparisDipAyrinti::staticTypeInfo, &TTusSonuclari::staticTypeInfo,
        &TMobilStok::staticTypeInfo,        &TMobilStoklar::staticTypeInfo,      &TMobilSepet::staticTypeInfo,
        &TMobilSepetler::staticTypeInfo,    &TMobilCariBilgisi::staticTypeInfo,  &TAcilisEkran::staticTypeInfo,
        &TAcilisEkranlar::staticTypeInfo,   &TAcilisEkranlariki::staticTypeInfo,
    };
    for (const auto typeInfo : registry) {
        if (fullTypeName == QLatin1String(typeInfo().name))
            return &typeInfo();
    }
    return nullptr;
}

namespace {

// One marshalling pass: numbers the objects it writes from 1, in the order it meets them.
class FormWriter {
public:
    QCborValue write(const TransferObject *object)
    {
        if (!object)
            return QCborValue(QCborValue::Null);
        const TypeInfo &type = object->typeInfo();
        const QString typeName = QLatin1String(type.name);
        // A pointer already numbered in this pass becomes a ref, so shared objects are written
        // once and cycles end.
        if (const auto seen = m_ids.constFind(object); seen != m_ids.cend())
            return QCborMap{{QStringLiteral("type"), typeName}, {QStringLiteral("ref"), *seen}};

        // The id is taken and stored before the fields are written: the root gets 1, its first
        // nested object 2, and a cycle back to the root finds it here and does not recurse
        // forever.
        const qint64 id = m_ids.size() + 1;
        m_ids.insert(object, id);
        QCborMap fields;
        for (const FieldInfo &field : type.fields)
            fields.insert(QLatin1String(field.key), writeField(*object, field));
        return QCborMap{{QStringLiteral("type"), typeName}, {QStringLiteral("id"), id}, {QStringLiteral("fields"), fields}};
    }

private:
    QCborValue writeField(const TransferObject &object, const FieldInfo &field)
    {
        switch (field.type) {
        case FieldType::Object: {
            // An object field yields at most one entry: an empty vector gives null, otherwise only
            // the front element is written.
            const std::vector<const TransferObject *> items = field.objects(object);
            return items.empty() ? QCborValue(QCborValue::Null) : write(items.front());
        }
        case FieldType::ObjectArray: {
            QCborArray array;
            for (const TransferObject *item : field.objects(object))
                array.append(write(item));
            return array;
        }
        default:
            // Scalars go straight into CBOR; a Date, held as a double, comes out as a double.
            return std::visit([](const auto &value) { return QCborValue(value); }, field.get(object));
        }
    }

    QHash<const TransferObject *, qint64> m_ids;
};

void appendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    for (const char ch : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20)
                out += "\\u00" + QByteArray::number(byte, 16).rightJustified(2, '0');
            else
                out += ch;
        }
    }
    out += '"';
}

void appendJson(QByteArray &out, const QCborValue &value)
{
    if (value.isMap()) {
        const QCborMap map = value.toMap();
        out += '{';
        // QCborMap iterates in insertion order, which keeps type, id and fields in the form's
        // order.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it != map.cbegin())
                out += ',';
            appendJsonString(out, it.key().toString());
            out += ':';
            appendJson(out, it.value());
        }
        out += '}';
    } else if (value.isArray()) {
        const QCborArray array = value.toArray();
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            appendJson(out, array.at(i));
        }
        out += ']';
    } else if (value.isString()) {
        appendJsonString(out, value.toString());
    } else if (value.isInteger()) {
        out += QByteArray::number(value.toInteger());
    } else if (value.isDouble() && std::isfinite(value.toDouble())) {
        // 15 significant digits in general format, so 0.1 prints as "0.1" and not as its longer
        // binary expansion.
        out += QByteArray::number(value.toDouble(), 'g', 15);
    } else if (value.isBool()) {
        out += value.toBool() ? "true" : "false";
    } else {
        out += "null";   // null, and the doubles JSON cannot spell (NaN, infinities)
    }
}

} // namespace

QCborValue toJsonForm(const TransferObject *object)
{
    // A fresh writer per call, so each call numbers from 1 and refs never point into an earlier
    // pass.
    return FormWriter().write(object);
}

QByteArray toJsonText(const TransferObject *object)
{
    QByteArray text;
    appendJson(text, toJsonForm(object));
    return text;
}
