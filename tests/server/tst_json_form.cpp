// The JSON object form: reading, conversions, refs, the JSON text, and every reading failure.
#include "form_helpers.h"
#include "login/login_record.h"
#include "server/field_table.h"
#include "server/remote_error.h"
#include "server/transfer_objects.h"

#include <QtTest>

namespace {

// A test-only class whose two object fields may share one part, so that an object can be reached
// twice in one pass; it can also nest without end.
class Node : public TransferObjectOf<Node> {
public:
    // Written under the key FName, as the expected text in repeatedObjectRoundTripsAsRef shows.
    QString Name;
    // Left and Right are shared pointers, so both can hold the same Node; writing such a root
    // reaches one object twice, which is what makes the writer emit a ref.
    std::shared_ptr<Node> Left;
    std::shared_ptr<Node> Right;
    // Owned children; refCopiesAreBounded puts its chain of forms here, because an object array
    // can hold any number of them.
    std::vector<std::unique_ptr<Node>> Children;

    // Builds the field table on first call; the object fields point back here lazily, so a Node
    // may contain Nodes.
    static const TypeInfo &staticTypeInfo();
};

// Builds the FieldInfo for one shared_ptr member, chosen by the pointer-to-member template
// argument. Its objects list has one item at most, and setObjects keeps only the first item it is
// given.
template <std::shared_ptr<Node> Node::*Member>
FieldInfo sharedNodeField(const char *key)
{
    // Object type, not ObjectArray, so the writer puts a single form or null under the key rather
    // than an array.
    FieldInfo info;
    info.key = key;
    info.type = FieldType::Object;
    info.objectType = &Node::staticTypeInfo;
    info.objects = [](const TransferObject &object) {
        std::vector<const TransferObject *> items;
        // A null part gives an empty list, which the writer turns into null, as in "FLeft":null in
        // the expected text.
        if (const std::shared_ptr<Node> &part = static_cast<const Node &>(object).*Member)
            items.push_back(part.get());
        return items;
    };
    info.setObjects = [](TransferObject &object, std::vector<std::unique_ptr<TransferObject>> items) {
        std::shared_ptr<Node> &part = static_cast<Node &>(object).*Member;
        // Reset first, so that an empty list leaves the member null instead of keeping whatever
        // part it held before.
        part.reset();
        // Any items after the first are destroyed along with the vector when the lambda returns.
        if (!items.empty())
            part.reset(static_cast<Node *>(items.front().release()));
    };
    return info;
}

const TypeInfo &Node::staticTypeInfo()
{
    // The order of this array is the key order of the written text: FName, FLeft, FRight,
    // FChildren.
    static const FieldInfo fields[] = {TRANSFER_FIELD(Node, Name), sharedNodeField<&Node::Left>("FLeft"),
                                       sharedNodeField<&Node::Right>("FRight"), TRANSFER_FIELD(Node, Children)};
    // Function-local statics, so the table is built once and only when first asked for.
    static const TypeInfo info{"test.Node", &field_table::create<Node>, fields};
    return info;
}

// findType knows only the registered names, so test.Node has to be added by this lookup for
// reading to find it.
const TypeInfo *lookupWithNode(QStringView name)
{
    return name == QLatin1String("test.Node") ? &Node::staticTypeInfo() : findType(name);
}

// A full object form, with an id that later refs can name and a map of field values.
QCborMap objectForm(const QString &type, int id, const QCborMap &fields)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("id"), id}, {QStringLiteral("fields"), fields}};
}

// A ref form has a type and a ref but no fields; it names an object already read under that id.
QCborMap refForm(const QString &type, int ref)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("ref"), ref}};
}

const QString kNode = QStringLiteral("test.Node");

// Passes Node as the expected root type, so the reader rejects any other root; the static_cast
// below depends on that check.
std::unique_ptr<Node> readNode(const QCborValue &form)
{
    std::unique_ptr<TransferObject> object = fromJsonForm(form, &Node::staticTypeInfo(), lookupWithNode);
    return std::unique_ptr<Node>(static_cast<Node *>(object.release()));
}

// Returns the RemoteError message, or a marker text when reading succeeds, so a form that wrongly
// reads shows up as a mismatch in QCOMPARE rather than passing unnoticed.
QString readFailure(const QCborValue &form, const TypeInfo *expected = nullptr, TypeLookup lookup = findType)
{
    try {
        fromJsonForm(form, expected, lookup);
    } catch (const RemoteError &error) {
        return error.message();
    }
    return QStringLiteral("(read without error)");
}

} // namespace

class JsonFormTest : public QObject {
    Q_OBJECT

private slots:
    void nullGivesNoObject();
    void readsTusSonuclariWithOnlyAlindi();
    void readsMobilStokFromEmptyFields();
    void acilisEkranlarikiWithoutScreens();
    void acilisEkranlarikiWithTwoScreens();
    void conversions_data();
    void conversions();
    void jsonText_data();
    void jsonText();
    void repeatedObjectRoundTripsAsRef();
    void refInArrayReadsAsCopy();
    void nestingDepthIsBounded();
    void refCopiesAreBounded();
    void failures_data();
    void failures();
};

void JsonFormTest::nullGivesNoObject()
{
    // A null object gives the CBOR null, and its JSON text is the four letters null.
    QCOMPARE(toJsonForm(nullptr), QCborValue(QCborValue::Null));
    QCOMPARE(toJsonText(nullptr), QByteArray("null"));
    // Reading null gives no object and no error, through both the untyped call and the typed one.
    QVERIFY(!fromJsonForm(QCborValue(QCborValue::Null)));
    QVERIFY(!fromJsonFormAs<TSonucBilgisi>(QCborValue(QCborValue::Null)));
}

void JsonFormTest::readsTusSonuclariWithOnlyAlindi()
{
    // Only FAlindi is sent; the other counters keep their construction defaults, which are all
    // zero.
    const auto counters = fromJsonFormAs<TTusSonuclari>(
        cborFromJson(R"({"type":"baglantiu.TTusSonuclari","id":1,"fields":{"FAlindi":5}})"));
    QVERIFY(counters);
    QCOMPARE(counters->Alindi, 5);
    for (const qint32 other : {counters->Onaylandi, counters->ParcaliHazirlandi, counters->SevkEdildi,
                               counters->Hazirlandi, counters->Goruldu})
        QCOMPARE(other, 0);
}

void JsonFormTest::readsMobilStokFromEmptyFields()
{
    // An empty fields map leaves every field at its construction default, including the defaults
    // that are not empty values.
    const auto stok =
        fromJsonFormAs<TMobilStok>(cborFromJson(R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{}})"));
    QVERIFY(stok);
    QCOMPARE(stok->Birim, QStringLiteral("ADET"));
    QCOMPARE(stok->KDV, 18.0);
    // Comparing the whole field map against a fresh object shows that no other field was touched.
    QCOMPARE(fieldsOf(*stok), fieldsOf(TMobilStok()));
}

void JsonFormTest::acilisEkranlarikiWithoutScreens()
{
    const auto screens = fromJsonFormAs<TAcilisEkranlariki>(
        cborFromJson(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[]}})"));
    QVERIFY(screens);
    QVERIFY(screens->Ekranlar.empty());
}

void JsonFormTest::acilisEkranlarikiWithTwoScreens()
{
    // Two screens, numbered 1 and 2, so that the order of the elements can be checked after
    // reading.
    TAcilisEkranlariki screens;
    for (int i = 1; i <= 2; ++i) {
        auto screen = std::make_unique<TAcilisEkran>();
        screen->SiraNo = i;
        screen->Resim = QStringLiteral("FFD8");
        screen->Baslik = QStringLiteral("Kampanya %1").arg(i);
        screens.Ekranlar.push_back(std::move(screen));
    }
    // Ids follow writing order: the root gets 1 and the elements get 2 and 3. FArama was never
    // set, so it is written as "".
    QCOMPARE(toJsonText(&screens),
             QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[)"
                        R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{"FSiraNo":1,"FResim":"FFD8",)"
                        R"("FBaslik":"Kampanya 1","FArama":""}},)"
                        R"({"type":"mobilstokunit.TAcilisEkran","id":3,"fields":{"FSiraNo":2,"FResim":"FFD8",)"
                        R"("FBaslik":"Kampanya 2","FArama":""}}]}})"));

    // Reads the form back to check that the elements and their order come through.
    const auto back = fromJsonFormAs<TAcilisEkranlariki>(toJsonForm(&screens));
    QVERIFY(back);
    QCOMPARE(back->Ekranlar.size(), std::size_t(2));
    QCOMPARE(back->Ekranlar[1]->SiraNo, 2);
    QCOMPARE(back->Ekranlar[1]->Baslik, QStringLiteral("Kampanya 2"));
}

// What a field of each type accepts, and what it holds afterwards (0 is an int32, 0.0 a double).
// The null rows use fields whose default is not the empty value.
void JsonFormTest::conversions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QCborValue>("sent");
    QTest::addColumn<QCborValue>("held");

    const QString stok = QStringLiteral("mobilstokunit.TMobilStok");
    const QString login = QStringLiteral("baglantiu.TSonucBilgisi");
    // Written as -2147483647 - 1 so that the expression stays an int: the literal 2147483648 does
    // not fit in an int, and negating it would give a wider type.
    QTest::newRow("int32 from integer") << stok << "FStokNo" << QCborValue(-2147483647 - 1) << QCborValue(-2147483647 - 1);
    // A float with no fraction is accepted and held as the int 7; the failure rows show that 1.5
    // is rejected.
    QTest::newRow("int32 from integral float") << stok << "FStokNo" << QCborValue(7.0) << QCborValue(7);
    QTest::newRow("int32 from text") << stok << "FStokNo" << QCborValue(QStringLiteral("12")) << QCborValue(12);
    QTest::newRow("double from integer") << stok << "FFiyat" << QCborValue(18) << QCborValue(18.0);
    QTest::newRow("double from text") << stok << "FFiyat" << QCborValue(QStringLiteral("0.5")) << QCborValue(0.5);
    // 0.1 + 0.2 is not exactly 0.3, so this row passes only if every bit of the double survives.
    QTest::newRow("double keeps every bit") << stok << "FFiyat" << QCborValue(0.1 + 0.2) << QCborValue(0.1 + 0.2);
    // Numbers sent to a text field are held as their text, for example 42 becomes "42".
    QTest::newRow("text from integer") << stok << "FAdi" << QCborValue(42) << QCborValue(QStringLiteral("42"));
    QTest::newRow("text from float") << stok << "FAdi" << QCborValue(0.5) << QCborValue(QStringLiteral("0.5"));
    QTest::newRow("boolean") << login << "FVarmi" << QCborValue(true) << QCborValue(true);
    // From the defaults table, FBirim starts as "ADET", FKDV as 18.0 and FMusteriTipi as 1. These
    // three rows therefore show that null clears a field rather than leaving its default.
    QTest::newRow("null resets text") << stok << "FBirim" << QCborValue(QCborValue::Null) << QCborValue(QString());
    QTest::newRow("null resets double") << stok << "FKDV" << QCborValue(QCborValue::Null) << QCborValue(0.0);
    QTest::newRow("null resets int32") << login << "FMusteriTipi" << QCborValue(QCborValue::Null) << QCborValue(0);
}

void JsonFormTest::conversions()
{
    QFETCH(QString, type);
    QFETCH(QString, key);
    QFETCH(QCborValue, sent);
    QFETCH(QCborValue, held);
    // Only the one key is sent, and no expected type is given, so the type is taken from the form
    // itself.
    const auto object = fromJsonForm(objectForm(type, 1, {{key, sent}}));
    QVERIFY(object);
    // fieldsOf keys its map by the F-prefixed key, so value(key) picks out exactly the field that
    // was sent.
    QCOMPARE(fieldsOf(*object).value(key), held);
}

// The JSON text's numbers and strings.
void JsonFormTest::jsonText_data()
{
    QTest::addColumn<double>("fiyat");
    QTest::addColumn<QString>("adi");
    QTest::addColumn<QByteArray>("expected");

    // 18.0 is written as 18, with no ".0". This row also checks that FAdi comes just before FFiyat
    // and that an empty text is written as "".
    QTest::newRow("whole double") << 18.0 << QString() << QByteArray(R"("FAdi":"","FFiyat":18})");
    QTest::newRow("fraction") << 0.5 << QString() << QByteArray(R"("FFiyat":0.5})");
    // 1/3 shows the cut at 15 significant digits: fifteen 3s, and no more.
    QTest::newRow("15 significant digits") << 1.0 / 3 << QString() << QByteArray(R"("FFiyat":0.333333333333333})");
    QTest::newRow("no grouping") << 1234567.25 << QString() << QByteArray(R"("FFiyat":1234567.25})");
    // 1e20 is too large for plain digits at that precision, so it is written with an exponent and
    // an explicit plus sign.
    QTest::newRow("exponent when needed") << 1e20 << QString() << QByteArray(R"("FFiyat":1e+20})");
    QTest::newRow("negative") << -2.5 << QString() << QByteArray(R"("FFiyat":-2.5})");
    QTest::newRow("escapes") << 0.0 << QStringLiteral("a\"b\\c\nd\te\x01")
                             << QByteArray(R"("FAdi":"a\"b\\c\nd\te\u0001","FFiyat":0})");
    QTest::newRow("Turkish letters as UTF-8") << 0.0 << QStringLiteral("Şanzıman dişlisi")
                                              << QStringLiteral(R"("FAdi":"Şanzıman dişlisi",)").toUtf8();
}

void JsonFormTest::jsonText()
{
    QFETCH(double, fiyat);
    QFETCH(QString, adi);
    QFETCH(QByteArray, expected);
    TMobilStok stok;
    stok.Fiyat = fiyat;
    stok.Adi = adi;
    const QByteArray text = toJsonText(&stok);
    // Checks a fragment rather than the whole text; on failure, the full text is printed.
    QVERIFY2(text.contains(expected), text.constData());
}

// An object reached twice is written once and then as a ref; the ref reads back as an equal part.
void JsonFormTest::repeatedObjectRoundTripsAsRef()
{
    Node root;
    root.Name = QStringLiteral("kök");
    root.Left = std::make_shared<Node>();
    root.Left->Name = QStringLiteral("dal");
    // Right holds the very same Node as Left, so the writer reaches it a second time.
    root.Right = root.Left;
    // The first visit writes the shared Node in full under id 2; the second writes only
    // {"type":"test.Node","ref":2}.
    QCOMPARE(toJsonText(&root),
             QStringLiteral(R"({"type":"test.Node","id":1,"fields":{"FName":"kök",)"
                            R"("FLeft":{"type":"test.Node","id":2,"fields":{"FName":"dal","FLeft":null,"FRight":null,)"
                            R"("FChildren":[]}},"FRight":{"type":"test.Node","ref":2},"FChildren":[]}})")
                 .toUtf8());

    const std::unique_ptr<Node> back = readNode(toJsonForm(&root));
    // Only the names are checked after reading, not whether Left and Right share one object.
    QVERIFY(back && back->Left && back->Right);
    QCOMPARE(back->Left->Name, QStringLiteral("dal"));
    QCOMPARE(back->Right->Name, QStringLiteral("dal"));
}

void JsonFormTest::refInArrayReadsAsCopy()
{
    // The second element is a ref to the first, which was read under id 2.
    const auto screens = fromJsonFormAs<TAcilisEkranlariki>(cborFromJson(
        R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[)"
        R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{"FSiraNo":4,"FBaslik":"Duyuru"}},)"
        R"({"type":"mobilstokunit.TAcilisEkran","ref":2}]}})"));
    QVERIFY(screens);
    QCOMPARE(screens->Ekranlar.size(), std::size_t(2));
    // Compares the pointers themselves: the ref gives a second, separate object, not the same one.
    QVERIFY(screens->Ekranlar[0] != screens->Ekranlar[1]);
    QCOMPARE(fieldsOf(*screens->Ekranlar[1]), fieldsOf(*screens->Ekranlar[0]));
    QCOMPARE(screens->Ekranlar[1]->Baslik, QStringLiteral("Duyuru"));
}

void JsonFormTest::nestingDepthIsBounded()
{
    // Builds the form from the inside out: it starts from null and wraps it in levels, down to id
    // 1. The result has id 1 outermost, with each object holding the next one under FLeft.
    const auto nested = [](int levels) {
        QCborValue form(QCborValue::Null);
        for (int id = levels; id >= 1; --id)
            form = objectForm(kNode, id, {{QStringLiteral("FLeft"), form}});
        return form;
    };
    // 33 levels still read, while 1000 levels fail with the depth message that names 32.
    const std::unique_ptr<Node> deepest = readNode(nested(33));
    QVERIFY(deepest);
    QCOMPARE(readFailure(nested(1000), nullptr, lookupWithNode), QStringLiteral("Objects are nested deeper than 32 levels"));
}

// Each node refers twice to the one before it: a few bytes that would copy into millions of objects.
void JsonFormTest::refCopiesAreBounded()
{
    // The leaf, id 2, is the only form with data; every later node holds two refs to the one
    // before it.
    QCborArray children{objectForm(kNode, 2, {{QStringLiteral("FName"), QStringLiteral("yaprak")}})};
    // Fully copied, node n would hold 2^(n-1)-1 objects: node 3 holds 3, and node 18 already holds
    // 131071, which is above the 100000 in the message. Reading must stop at that limit instead of
    // building the whole tree.
    for (int id = 3; id <= 30; ++id)
        children.append(objectForm(kNode, id, {{QStringLiteral("FLeft"), refForm(kNode, id - 1)},
                                               {QStringLiteral("FRight"), refForm(kNode, id - 1)}}));
    const QCborMap root = objectForm(kNode, 1, {{QStringLiteral("FChildren"), children}});
    // lookupWithNode is needed here, because findType does not know test.Node.
    QCOMPARE(readFailure(root, nullptr, lookupWithNode), QStringLiteral("References copy more than 100000 objects"));
}

void JsonFormTest::failures_data()
{
    QTest::addColumn<QCborValue>("form");
    QTest::addColumn<QString>("expectedType");
    QTest::addColumn<QString>("message");

    // An empty expected type means the root may be of any type; failures() turns it into nullptr.
    const QString any;
    // Most rows can be written as JSON text; the rows after the helper need forms or expected
    // types that JSON text cannot give.
    const auto row = [&](const char *name, const char *json, const char *message) {
        QTest::newRow(name) << cborFromJson(json) << any << QString::fromUtf8(message);
    };
    row("unknown type", R"({"type":"baglantiu.TYok","id":1,"fields":{}})", R"(Unknown type "baglantiu.TYok")");
    row("unknown field key", R"({"type":"baglantiu.TTusSonuclari","id":1,"fields":{"FAlindi":1,"FYeniSayac":2}})",
        R"("FYeniSayac" is not a field of baglantiu.TTusSonuclari)");
    // The declared key is Fcarikod, as in the defaults table, so key matching is exact in letter
    // case.
    row("key in other letter case", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCarikod":"BDM"}})",
        R"("FCarikod" is not a field of baglantiu.TSonucBilgisi)");
    row("text to int32", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":"abc"}})",
        R"(Field FCARINO of baglantiu.TSonucBilgisi cannot take "abc": int32 expected)");
    // Empty text is rejected; it is not read as zero.
    row("empty text to int32", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":""}})",
        R"(Field FCARINO of baglantiu.TSonucBilgisi cannot take "": int32 expected)");
    row("fraction to int32", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":1.5}})",
        R"(Field FCARINO of baglantiu.TSonucBilgisi cannot take 1.5: int32 expected)");
    // 2147483648 is one above the largest int32, so it is rejected rather than wrapped.
    row("int32 overflow", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":2147483648}})",
        R"(Field FCARINO of baglantiu.TSonucBilgisi cannot take 2147483648: int32 expected)");
    // Only a period is taken as the decimal point in text.
    row("decimal comma", R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{"FKDV":"18,5"}})",
        R"(Field FKDV of mobilstokunit.TMobilStok cannot take "18,5": double expected)");
    // FTARIH holds a double (0.0 in the defaults), and the text "inf" is refused as a date.
    row("infinity as text", R"({"type":"mobilstokunit.TMobilSepet","id":1,"fields":{"FTARIH":"inf"}})",
        R"(Field FTARIH of mobilstokunit.TMobilSepet cannot take "inf": date expected)");
    // A boolean field takes only true or false: neither a number nor the text "true" is accepted.
    row("number to boolean", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FVarmi":1}})",
        R"(Field FVarmi of baglantiu.TSonucBilgisi cannot take 1: boolean expected)");
    row("text to boolean", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FVarmi":"true"}})",
        R"(Field FVarmi of baglantiu.TSonucBilgisi cannot take "true": boolean expected)");
    row("boolean to text", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FADI":true}})",
        R"(Field FADI of baglantiu.TSonucBilgisi cannot take true: text expected)");
    // The rejected value is shown in the message as CBOR diagnostic notation, here {} for an empty
    // map.
    row("map to text", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FADI":{}}})",
        R"(Field FADI of baglantiu.TSonucBilgisi cannot take {}: text expected)");
    row("number to array", R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":5}})",
        R"(Field FEkranlar of mobilstokunit.TAcilisEkranlariki cannot take 5: array of objects expected)");
    row("element not an object", R"({"type":"mobilstokunit.TMobilStoklar","id":1,"fields":{"FItems":[5]}})",
        R"(Field FItems of mobilstokunit.TMobilStoklar cannot take 5: array of objects expected)");
    // null is refused inside an array, even though null at the root reads as no object.
    row("null element", R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[null]}})",
        R"(Field FEkranlar of mobilstokunit.TAcilisEkranlariki cannot take null: array of objects expected)");
    row("element of another class",
        R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[)"
        R"({"type":"baglantiu.TTusSonuclari","id":2,"fields":{}}]}})",
        R"(Expected an object of type mobilstokunit.TAcilisEkran, not baglantiu.TTusSonuclari)");
    row("unknown ref",
        R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[)"
        R"({"type":"mobilstokunit.TAcilisEkran","ref":7}]}})",
        R"(Reference 7 names no object read before)");
    // A ref at the root can never name anything, because no object has been read yet.
    row("root is a ref", R"({"type":"baglantiu.TSonucBilgisi","ref":1})", R"(Reference 1 names no object read before)");
    // The id keeps the type it was read with, and a ref must name that same type.
    row("ref naming another class",
        R"({"type":"mobilstokunit.TAcilisEkranlar","id":1,"fields":{"FItems":[)"
        R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{}},{"type":"baglantiu.TSonucBilgisi","ref":2}]}})",
        R"(Reference 2 names a mobilstokunit.TAcilisEkran, not a baglantiu.TSonucBilgisi)");
    // A ref or an id must be a CBOR integer; digits given as text are rejected.
    row("ref not a number", R"({"type":"baglantiu.TSonucBilgisi","ref":"1"})",
        R"("ref" of baglantiu.TSonucBilgisi is not a whole number: "1")");
    row("neither id nor ref", R"({"type":"baglantiu.TSonucBilgisi","fields":{}})",
        R"(The object form of baglantiu.TSonucBilgisi has neither "id" nor "ref")");
    row("fields not a map", R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":[]})",
        R"("fields" of baglantiu.TSonucBilgisi is not a map: [])");
    // A missing key is read as undefined, so the same message serves both a missing fields map and
    // one of the wrong kind.
    row("fields missing", R"({"type":"baglantiu.TSonucBilgisi","id":1})",
        R"("fields" of baglantiu.TSonucBilgisi is not a map: undefined)");
    row("type not text", R"({"type":5,"id":1,"fields":{}})", R"("type" of an object form is not a text: 5)");
    row("type missing", R"({"id":1,"fields":{}})", R"("type" of an object form is not a text: undefined)");
    row("id not a number", R"({"type":"baglantiu.TSonucBilgisi","id":"x","fields":{}})",
        R"("id" of baglantiu.TSonucBilgisi is not a whole number: "x")");
    // Ids must be unique across the whole read, nested objects included.
    row("id used twice",
        R"({"type":"mobilstokunit.TMobilStoklar","id":1,"fields":{"FItems":[)"
        R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{}}]}})",
        R"(Object id 1 is used twice)");

    // These rows are built directly: a map key that is not text cannot be written in JSON, and the
    // last two need an expected type.
    QTest::newRow("root not a map") << QCborValue(5) << any << QStringLiteral("An object form must be a map, not 5");
    QTest::newRow("key not a text")
        << QCborValue(objectForm(QStringLiteral("baglantiu.TTusSonuclari"), 1, {{1, 2}})) << any
        << QStringLiteral("1 is not a field of baglantiu.TTusSonuclari");
    QTest::newRow("root of another class")
        << cborFromJson(R"({"type":"baglantiu.TTusSonuclari","id":1,"fields":{}})")
        << QStringLiteral("baglantiu.TSonucBilgisi")
        << QStringLiteral("Expected an object of type baglantiu.TSonucBilgisi, not baglantiu.TTusSonuclari");
    // The ref names the object that is still being read, which gets its own message, apart from an
    // unknown ref.
    QTest::newRow("ref to the object being read")
        << QCborValue(objectForm(kNode, 1, {{QStringLiteral("FLeft"), refForm(kNode, 1)}})) << kNode
        << QStringLiteral("Reference 1 names an object that contains it");
}

void JsonFormTest::failures()
{
    QFETCH(QCborValue, form);
    QFETCH(QString, expectedType);
    QFETCH(QString, message);
    // Without an expected type, any root type is accepted; otherwise the name is looked up,
    // test.Node included.
    const TypeInfo *expected = expectedType.isEmpty() ? nullptr : lookupWithNode(expectedType);
    QCOMPARE(readFailure(form, expected, lookupWithNode), message);
}

QTEST_GUILESS_MAIN(JsonFormTest)
#include "tst_json_form.moc"
