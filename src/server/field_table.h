/*
 * Turns pointers to public members into FieldInfo rows. The member's type decides at compile time
 * which kind of row is made. A scalar row reads and writes one value through get and set. A row
 * for a vector of owned elements uses objects and setObjects. The macros build each key by putting
 * "F" before the member name, and TRANSFER_ENTRY lets a field list expand into rows for a class
 * named T. create is the factory a TypeInfo uses to make an empty object.
 */
#pragma once
#include "json_form.h"

#include <type_traits>

// Builds a class's field table from its public members, so that no class writes JSON code.
// TRANSFER_FIELD(Class, Name) describes member Name under the key "F" "Name": a member and its key
// cannot drift apart.
#define TRANSFER_FIELD(Class, Name) ::field_table::field<&Class::Name>("F" #Name)
#define TRANSFER_DATE_FIELD(Class, Name) ::field_table::dateField<&Class::Name>("F" #Name)
// One entry of a field list (transfer_fields.h) as a field-table row of the class named T.
#define TRANSFER_ENTRY(kind, Type, Name, Init) TRANSFER_ENTRY_##kind(T, Name),
#define TRANSFER_ENTRY_PLAIN(Class, Name) TRANSFER_FIELD(Class, Name)
#define TRANSFER_ENTRY_DATE(Class, Name) TRANSFER_DATE_FIELD(Class, Name)

namespace field_table {

// Splits a pointer-to-member type into its class and its member type. Only member pointers have a
// specialization, so anything else fails to compile.
template <class>
struct MemberPointer;
template <class C, class M>
struct MemberPointer<M C::*> {
    using Class = C;
    using Type = M;
};

// Only std::vector<std::unique_ptr<E>> counts as an object array. Any other member type goes to
// scalarType.
template <class>
struct OwnedElements : std::false_type {};
template <class E>
struct OwnedElements<std::vector<std::unique_ptr<E>>> : std::true_type {
    using Element = E;
};

// Only QString, qint32, double and bool are mapped; any other member type stops compilation at the
// static_assert.
template <class M>
constexpr FieldType scalarType()
{
    if constexpr (std::is_same_v<M, QString>)
        return FieldType::Text;
    else if constexpr (std::is_same_v<M, qint32>)
        return FieldType::Int32;
    else if constexpr (std::is_same_v<M, double>)
        return FieldType::Double;
    else {
        static_assert(std::is_same_v<M, bool>, "unsupported field type");
        return FieldType::Bool;
    }
}

template <auto Member>
FieldInfo field(const char *key)
{
    using Class = typename MemberPointer<decltype(Member)>::Class;
    using Type = typename MemberPointer<decltype(Member)>::Type;
    FieldInfo info;
    info.key = key;
    if constexpr (OwnedElements<Type>::value) {
        using Element = typename OwnedElements<Type>::Element;
        info.type = FieldType::ObjectArray;
        info.objectType = &Element::staticTypeInfo;
        // Returns non-owning pointers to the elements. The member keeps ownership, so the pointers
        // are valid only while the object holds those elements.
        info.objects = [](const TransferObject &object) {
            std::vector<const TransferObject *> items;
            for (const auto &item : static_cast<const Class &>(object).*Member)
                items.push_back(item.get());
            return items;
        };
        // The reader has checked every element against objectType.
        info.setObjects = [](TransferObject &object, std::vector<std::unique_ptr<TransferObject>> items) {
            // Replaces the whole vector: clear destroys the old elements, and the new ones are
            // taken over from the released unique_ptrs.
            Type &target = static_cast<Class &>(object).*Member;
            target.clear();
            for (auto &item : items)
                target.emplace_back(static_cast<Element *>(item.release()));
        };
    } else {
        info.type = scalarType<Type>();
        // get copies the member into the ScalarValue variant. The cast assumes the object passed
        // in really is a Class.
        info.get = [](const TransferObject &object) { return ScalarValue(static_cast<const Class &>(object).*Member); };
        info.set = [](TransferObject &object, ScalarValue value) {
            // std::get throws if the variant holds another alternative, so the value must match
            // the member's type exactly.
            static_cast<Class &>(object).*Member = std::get<Type>(std::move(value));
        };
    }
    return info;
}

template <auto Member>
FieldInfo dateField(const char *key)
{
    static_assert(std::is_same_v<typename MemberPointer<decltype(Member)>::Type, double>,
                  "dates are day-count doubles");
    // A date is stored like a double. Only its FieldType changes, which lets the reader and writer
    // tell the two apart.
    FieldInfo info = field<Member>(key);
    info.type = FieldType::Date;
    return info;
}

template <class T>
std::unique_ptr<TransferObject> create()
{
    return std::make_unique<T>();
}

} // namespace field_table
