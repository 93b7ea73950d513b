// The classes themselves: defaults, field tables, Kopyala, the registry.
#include "form_helpers.h"
#include "login/login_record.h"
#include "server/transfer_objects.h"

#include <QtTest>

using CopyCheck = void (*)();
// A function-pointer type has to be declared as a metatype before QTest can use it as a column
// type.
Q_DECLARE_METATYPE(CopyCheck)

namespace {

// Kopyala makes the receiver equal in every field, and later changes to the source do not reach it.
template <class T>
void checkKopyala()
{
    T source;
    // Fills the scalar fields of the source using the tag, so that the copy has values to carry
    // over.
    fillScalars(source, QStringLiteral("kaynak"));
    T target;
    target.Kopyala(source);
    const QCborMap copied = fieldsOf(target);
    QCOMPARE(copied, fieldsOf(source));

    // Each text field of the source is changed through its own setter after the copy; a copy that
    // still shared its text with the source would change along with it.
    for (const FieldInfo &field : source.typeInfo().fields) {
        if (field.type == FieldType::Text)
            field.set(source, std::get<QString>(field.get(source)).append(QStringLiteral("!")));
    }
    // Refilling with a different tag changes the other scalar kinds of the source as well.
    fillScalars(source, QStringLiteral("degisti"));
    QCOMPARE(fieldsOf(target), copied);
}

} // namespace

class TransferObjectsTest : public QObject {
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    // Each name is off in a single way: the prefix is missing, the prefix is the wrong one, the
    // letter case is wrong, there is a trailing space, or the name is empty. None of them may be
    // found.
    void registryHoldsOnlyTheElevenNames();
    void loginRecordJsonText();
    void kopyala_data();
    void kopyala();
    void mobilStokKopyalaKeepsCodes();
    void roundTripKeepsEveryField_data();
    void roundTripKeepsEveryField();
};

// Every class's keys, order, value kinds (0 is an int32, 0.0 a double) and construction defaults.
void TransferObjectsTest::defaults_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("fields");
    QTest::newRow("TSonucBilgisi") << QStringLiteral("baglantiu.TSonucBilgisi")
        << QString::fromUtf8(R"({"FBILGISAYARID": "", "FSaticiMail": "", "FSirano": 0, "FCariAdi": "", "FSIFRE": "", )"
                             R"("FSaticiNo": 0, "FCARINO": 0, "FAKTIF": 0, "FKullanicimail": "", "FADI": "", "FSaticiTelefon": )"
                             R"("", "Fcarikod": "", "FVarmi": false, "FSaticiAdi": "", "FBilgiSayarAdi": "", "FDisip": "", )"
                             R"("FIcip": "", "FBilgisayarKullanici": "", "FMusteriTipi": 1, "FVersion": 1})");
    QTest::newRow("TSiparisDipAyrinti") << QStringLiteral("baglantiu.TSiparisDipAyrinti")
        << QString::fromUtf8(R"({"FSizinMesaj": "", "FDurumu": "", "FVeren": "", "FKargo": "", "FBizimMesaj": "", )"
                             R"("FTeslimCinsi": "", "FKargoCinsi": "", "FSaticiNotu": ""})");
    QTest::newRow("TTusSonuclari") << QStringLiteral("baglantiu.TTusSonuclari")
        << QString::fromUtf8(R"({"FAlindi": 0, "FOnaylandi": 0, "FParcaliHazirlandi": 0, "FSevkEdildi": 0, "FHazirlandi": 0, )"
                             R"("FGoruldu": 0})");
    QTest::newRow("TMobilStok") << QStringLiteral("mobilstokunit.TMobilStok")
        << QString::fromUtf8(R"({"FStokNo": 0, "FResimVar": 0, "FResim": "", "FYeni": 0, "FDepartman": "", "FVerilenSiparis": )"
                             R"(0.0, "FAltGrup": "", "FDurum": 0, "FRenk": "", "FBirim": "ADET", "FKDV": 18.0, "FAlinanSiparis":)"
                             R"( 0.0, "FIsk2": 0.0, "FAnaGrup": "", "FKod": "", "FIsk3": 0.0, "FListeFiyati": 0.0, "FBeden": "",)"
                             R"( "FNetFiyat": 0.0, "FIsk1": 0.0, "FKDVliFiyat": 0.0, "FIsk4": 0.0, "FOzelKod": "", )"
                             R"("FKampnayali": 0, "FBarkod": "", "FIndirimOran": 0.0, "FKalan": 0.0, "FUreticiKod": "", )"
                             R"("FKampanyaliFiyat": 0.0, "FOemNo": "", "FBarkodNo": 0, "FPKod": "", "FDpKod": "", "FAdi": "", )"
                             R"("FFiyat": 0.0})");
    QTest::newRow("TMobilStoklar") << QStringLiteral("mobilstokunit.TMobilStoklar")
        << QString::fromUtf8(R"({"FItems": [], "FCount": 0})");
    QTest::newRow("TMobilSepet") << QStringLiteral("mobilstokunit.TMobilSepet")
        << QString::fromUtf8(R"({"FKARGOID": 0, "FStokNo": 0, "FTARIH": 0.0, "FSIRANO": 0, "FCARIADI": "", "FVERILISTARIHI": )"
                             R"(0.0, "FDurum": 0, "FMIKTAR": 0.0, "FVERENIDNO": 0, "FNETTUTAR": 0.0, "FKDVLITUTAR": 0.0, "FKDV":)"
                             R"( 0.0, "FAKTAR": 0, "FSAAT": "", "FVERGITUTARI": 0.0, "FPKod": "", "FMODEL": "", "FINDIRIMTUTAR":)"
                             R"( 0.0, "FSTOK_STOKNO": 0, "FBIRIMFIYAT": 0.0, "FSEC": 0, "FOEM2": "", "FOEM3": "", "FAnaGrup": )"
                             R"("", "FMARKA": "", "FVEREN": "", "FSTOKADI": "", "FOEM1": "", "FCARINO": 0, "FVERENSIRANO": 0, )"
                             R"("FACIKLAMA": 0, "FINDIRIMORANI2": 0.0, "FOEM4": "", "FKUR": "", "FINDIRIMORANI3": 0.0, )"
                             R"("FSIPARISNO": 0, "FIDNO": 0.0, "FOzelKod": "", "FDpKod": "", "FKURTL": 0.0, "FINDIRIMORANI1": )"
                             R"(0.0, "FDIGERADI": "", "FBarkod": "", "FTUTAR": 0.0, "FURETICIKODU": "", "FKalan": 0.0, )"
                             R"("FFINISHKOD": "", "FCARIKOD": "", "FNETBIRIMFIYAT": 0.0, "FOemNo": "", "FTESLIMID": 0, )"
                             R"("FResimVar": 0, "FResim": ""})");
    QTest::newRow("TMobilSepetler") << QStringLiteral("mobilstokunit.TMobilSepetler")
        << QString::fromUtf8(R"({"FItems": [], "FCount": 0})");
    QTest::newRow("TMobilCariBilgisi") << QStringLiteral("mobilstokunit.TMobilCariBilgisi")
        << QString::fromUtf8(R"({"FBILGISAYARID": "", "FSEHIR": "", "FFAX1": "", "FSATICIMAIL": "", "FSATICIADI": "", )"
                             R"("FCARIADI": "", "FEMAIL": "", "FVERGIDAIRESI": "", "FYETKILI": "", "FAltGrup": "", "FTEL2": "", )"
                             R"("FSIFRE": "", "FGSM": "", "FTEL1": "", "FADRES2": "", "FTLBORC": 0.0, "FTLALACAK": 0.0, )"
                             R"("FADRES1": "", "FULKE": "", "FAnaGrup": "", "FCARINO": 0, "FTLBAKIYE": 0.0, "FVERGINO": "", )"
                             R"("FMAIL": "", "FOzelKod": "", "FKULLANICIADI": "", "FSATICITELEFON": "", "FCARIKOD": "", "FFAX2":)"
                             R"( "", "FILCE": ""})");
    QTest::newRow("TAcilisEkran") << QStringLiteral("mobilstokunit.TAcilisEkran")
        << QString::fromUtf8(R"({"FSiraNo": 0, "FResim": "", "FBaslik": "", "FArama": ""})");
    QTest::newRow("TAcilisEkranlar") << QStringLiteral("mobilstokunit.TAcilisEkranlar")
        << QString::fromUtf8(R"({"FItems": [], "FCount": 0})");
    QTest::newRow("TAcilisEkranlariki") << QStringLiteral("mobilstokunit.TAcilisEkranlariki")
        << QString::fromUtf8(R"({"FEkranlar": []})");
}

void TransferObjectsTest::defaults()
{
    QFETCH(QString, typeName);
    QFETCH(QString, fields);
    const TypeInfo *type = findType(typeName);
    QVERIFY(type);
    QCOMPARE(QLatin1String(type->name), typeName);
    // create gives a default-built object, and its typeInfo must be the same table that findType
    // returned.
    const std::unique_ptr<TransferObject> object = type->create();
    QCOMPARE(&object->typeInfo(), type);
    // Compared as text, so that a difference in value kind or key order shows in the failure
    // output.
    QCOMPARE(QCborValue(fieldsOf(*object)).toDiagnosticNotation(QCborValue::Compact), fields);
}

void TransferObjectsTest::registryHoldsOnlyTheElevenNames()
{
    for (const char *name : {"TSonucBilgisi", "baglantiu.TMobilStok", "mobilstokunit.TSonucBilgisi",
                             "baglantiu.tsonucbilgisi", "baglantiu.TSonucBilgisi ", ""})
        QVERIFY2(!findType(QString::fromLatin1(name)), name);
}

void TransferObjectsTest::loginRecordJsonText()
{
    // Apart from FCARINO, the expected text below matches the construction defaults, FMusteriTipi
    // and FVersion 1 included.
    TSonucBilgisi record;
    record.CARINO = 1234;
    record.Varmi = false;
    record.SIFRE.clear();
    QCOMPARE(toJsonText(&record),
             QByteArray(R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FBILGISAYARID":"","FSaticiMail":"",)"
                        R"("FSirano":0,"FCariAdi":"","FSIFRE":"","FSaticiNo":0,"FCARINO":1234,"FAKTIF":0,)"
                        R"("FKullanicimail":"","FADI":"","FSaticiTelefon":"","Fcarikod":"","FVarmi":false,)"
                        R"("FSaticiAdi":"","FBilgiSayarAdi":"","FDisip":"","FIcip":"","FBilgisayarKullanici":"",)"
                        R"("FMusteriTipi":1,"FVersion":1}})"));
}

void TransferObjectsTest::kopyala_data()
{
    // One instantiation of checkKopyala per class; TMobilStok has its own test below, because its
    // Kopyala does not copy every field.
    QTest::addColumn<CopyCheck>("check");
    QTest::newRow("TSonucBilgisi") << &checkKopyala<TSonucBilgisi>;
    QTest::newRow("TSiparisDipAyrinti") << &checkKopyala<TSiparisDipAyrinti>;
    QTest::newRow("TTusSonuclari") << &checkKopyala<TTusSonuclari>;
    QTest::newRow("TMobilCariBilgisi") << &checkKopyala<TMobilCariBilgisi>;
    QTest::newRow("TMobilSepet") << &checkKopyala<TMobilSepet>;
}

void TransferObjectsTest::kopyala()
{
    QFETCH(CopyCheck, check);
    check();
}

void TransferObjectsTest::mobilStokKopyalaKeepsCodes()
{
    TMobilStok source;
    fillScalars(source, QStringLiteral("kaynak"));
    TMobilStok target;
    // Gives PKod and DpKod values that fillScalars will not give the source, so the test can see
    // whether Kopyala overwrites them.
    target.PKod = QStringLiteral("P-1");
    target.DpKod = QStringLiteral("DP-1");
    target.Kopyala(source);
    QCOMPARE(target.PKod, QStringLiteral("P-1"));
    QCOMPARE(target.DpKod, QStringLiteral("DP-1"));

    // Once these two fields are copied by hand, the whole field maps match, which shows that PKod
    // and DpKod are the only fields Kopyala leaves alone.
    target.PKod = source.PKod;
    target.DpKod = source.DpKod;
    QCOMPARE(fieldsOf(target), fieldsOf(source));
}

// Writing then reading gives back every field, elements of arrays included, for every class.
void TransferObjectsTest::roundTripKeepsEveryField_data()
{
    QTest::addColumn<QString>("typeName");
    // All eleven registered names, so that every class, the ones with arrays included, makes one
    // round trip.
    for (const char *name : {"baglantiu.TSonucBilgisi", "baglantiu.TSiparisDipAyrinti", "baglantiu.TTusSonuclari",
                             "mobilstokunit.TMobilStok", "mobilstokunit.TMobilStoklar", "mobilstokunit.TMobilSepet",
                             "mobilstokunit.TMobilSepetler", "mobilstokunit.TMobilCariBilgisi",
                             "mobilstokunit.TAcilisEkran", "mobilstokunit.TAcilisEkranlar",
                             "mobilstokunit.TAcilisEkranlariki"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TransferObjectsTest::roundTripKeepsEveryField()
{
    QFETCH(QString, typeName);
    const TypeInfo *type = findType(typeName);
    QVERIFY(type);
    const std::unique_ptr<TransferObject> object = type->create();
    fillScalars(*object, QStringLiteral("değer "));
    // Each object-array field gets two elements of its own element type, each filled with a
    // different tag, so that element order and element values are both checked.
    for (const FieldInfo &field : type->fields) {
        if (field.type != FieldType::ObjectArray)
            continue;
        std::vector<std::unique_ptr<TransferObject>> items;
        for (const QString &tag : {QStringLiteral("bir"), QStringLiteral("iki")}) {
            items.push_back(field.objectType().create());
            fillScalars(*items.back(), tag);
        }
        // setObjects takes the elements over; items is moved from and not used again.
        field.setObjects(*object, std::move(items));
    }

    const QCborValue form = toJsonForm(object.get());
    // Passing the type as the expected root type also checks that the written form names that
    // type.
    const std::unique_ptr<TransferObject> back = fromJsonForm(form, type);
    QVERIFY(back);
    // Comparing whole forms, rather than fieldsOf, takes in the array elements and the ids, which
    // the field map of the root alone would miss.
    QCOMPARE(toJsonForm(back.get()), form);
}

QTEST_GUILESS_MAIN(TransferObjectsTest)
#include "tst_transfer_objects.moc"
