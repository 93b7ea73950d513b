#pragma once
#include "server/json_form.h"

#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>

// The "fields" map of an object's form: keys, order, value kinds and values in one comparable value.
inline QCborMap fieldsOf(const TransferObject &object)
{
    return toJsonForm(&object).toMap().value(QLatin1String("fields")).toMap();
}

// Gives every scalar field a value distinct from its default and from the other fields'.
inline void fillScalars(TransferObject &object, const QString &tag)
{
    int i = 0;
    for (const FieldInfo &field : object.typeInfo().fields) {
        ++i;
        switch (field.type) {
        case FieldType::Text: field.set(object, tag + QString::number(i)); break;
        case FieldType::Int32: field.set(object, qint32(1000 + i)); break;
        case FieldType::Double:
        case FieldType::Date: field.set(object, i + 0.25); break;
        case FieldType::Bool: field.set(object, true); break;
        case FieldType::Object:
        case FieldType::ObjectArray: break;
        }
    }
}

// A form written as JSON text; integral numbers arrive as CBOR integers, others as floats.
inline QCborValue cborFromJson(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("test JSON does not parse: %s", json);
    return QCborValue::fromJsonValue(document.object());
}
