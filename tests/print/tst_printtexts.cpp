/*
 * Tests the table of print texts: its defaults, the model's editing rules, the parameter check
 * that asks before accepting a text whose placeholders changed, and loading and saving through a
 * QSettings group per language. Each slot starts from a cleared store with the language set to
 * QLocale::German and the texts reset, so edits do not leak between slots. Message boxes are
 * answered from a recorder's queue, and storeGroup writes a group by hand to set up what loadTexts
 * reads. Tests reach texts both through the model and through CBtTexts::text, which must stay in
 * step.
 */
#include "TestMain.h"

#include "MessageBoxRecorder.h"
#include "PrintTestSupport.h"
#include "common/SettingsKeys.h"
#include "print/CBtTexts.h"

#include <QSettings>

namespace {
using Item = QPair<QString, QString>; // centry, transEntry
using Expected = QMap<int, QString>;  // index -> printed text

// Removes everything in the group before writing, writes version only when valid so a group can
// lack one, and syncs so the model's own QSettings reads the new content.
void storeGroup(int language, const QVariant& version, const QList<Item>& items)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("printTexts_%1").arg(language));
    settings.remove(QString());
    if (version.isValid())
        settings.setValue(QStringLiteral("version"), version);
    settings.beginWriteArray(QStringLiteral("values"), items.size());
    for (int i = 0; i < items.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("centry"), items.at(i).first);
        settings.setValue(QStringLiteral("transEntry"), items.at(i).second);
    }
    settings.endArray();
    settings.endGroup();
    settings.sync();
}
} // namespace

// Fetched once in initTestCase, so every later slot relies on reset keeping the same model object.
class TestPrintTexts : public QObject
{
    Q_OBJECT

    MXVPrintTextModel* model = nullptr;

private slots:
    void initTestCase()
    {
        // Set before the first instance() call, so the singleton starts with the German language
        // setting.
        QSettings().setValue(QLatin1String(SettingsKeys::Language), int(QLocale::German));
        model = CBtTexts::instance()->model;
        QVERIFY(model);
    }

    void init()
    {
        QSettings settings;
        settings.clear();
        settings.setValue(QLatin1String(SettingsKeys::Language), int(QLocale::German));
        // Reset after clearing, so the texts go back to their defaults for each slot.
        CBtTexts::instance()->reset();
    }

    void defaults()
    {
        QCOMPARE(CBtTexts::defaultTexts().size(), 91);
        // Equal defaults share a row: 10/17/75/76, 19/20, 50/56.
        QCOMPARE(model->rowCount(), 86);
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(CBtTexts::text(40), QStringLiteral("Seite ${page.cur}/${page.count}"));
        QCOMPARE(CBtTexts::text(41), QStringLiteral("Seite ${page.cur}/${page.count} "));
        QCOMPARE(CBtTexts::text(45), QStringLiteral("Ort        Datum        Unterschrift Bauleitung"));
        QCOMPARE(CBtTexts::text(3), QStringLiteral(" um %1 Uhr"));
        // Index 38 has an empty default text.
        QCOMPARE(CBtTexts::text(38), QString());
        QCOMPARE(CBtTexts::text(72), QStringLiteral("Erstellt mit dem kostenlosen Harventis Rivuvoroziz"));
        // An index past the end or below zero gives an empty string.
        QCOMPARE(CBtTexts::text(91), QString());
        QCOMPARE(CBtTexts::text(-1), QString());
        QCOMPARE(model->headerData(0, Qt::Vertical).toInt(), 0);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Druckausgabe"));
        // The template column is read-only and only the output column can be edited.
        QCOMPARE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable, Qt::NoItemFlags);
        QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
        // Sorted by trimmed upper-case text, code units: umlauts after Z.
        for (int row = 1; row < model->rowCount(); ++row) {
            const QString a = model->index(row - 1, 0).data().toString().trimmed().toUpper();
            const QString b = model->index(row, 0).data().toString().trimmed().toUpper();
            QVERIFY2(a <= b, qPrintable(a + QStringLiteral(" > ") + b));
        }
    }

    // Placeholder order may change, but the set of %n must stay: dropping, adding or repeating one
    // asks, %12 counts as a single parameter, and neither a percent sign without digits nor
    // ${page...} counts.
    void parameterCheck_data()
    {
        QTest::addColumn<int>("textIndex");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<bool>("asks");
        QTest::newRow("order swapped") << 55 << QStringLiteral("von %3 bis %2") << false;
        QTest::newRow("%3 dropped") << 55 << QStringLiteral("vom %2") << true;
        QTest::newRow("%4 added") << 55 << QStringLiteral("vom %2 bis %3 (%4)") << true;
        QTest::newRow("%12 is one parameter") << 8 << QStringLiteral("%12 Personen") << true;
        QTest::newRow("%1 twice") << 8 << QStringLiteral("%1 Personen (%1)") << true;
        QTest::newRow("trailing percent is no parameter")
            << 2 << QStringLiteral("Feuchte: %1 Prozent") << false;
        QTest::newRow("page placeholders take no part") << 40 << QStringLiteral("Blatt ${page.cur}") << false;
        QTest::newRow("no parameters") << 0 << QStringLiteral("Witterung:") << false;
    }
    void parameterCheck()
    {
        QFETCH(int, textIndex);
        QFETCH(QString, newText);
        QFETCH(bool, asks);
        const QModelIndex cell = printTextCell(textIndex);
        QVERIFY(cell.isValid());
        const QString before = CBtTexts::text(textIndex);

        {
            // Refused with "Abbrechen".
            MessageBoxRecorder boxes;
            boxes.enqueue(QMessageBox::Cancel);
            // With Cancel queued, setData fails exactly when a box is expected, and the text keeps
            // its old value.
            QCOMPARE(model->setData(cell, newText), !asks);
            QCOMPARE(boxes.count(), asks ? 1 : 0);
            if (asks) {
                QCOMPARE(boxes.last().title, QStringLiteral("Fehler in Parametern"));
                QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Ok), QStringLiteral("Text ändern"));
                QCOMPARE(CBtTexts::text(textIndex), before);
            }
        }
        {
            // Taken with "Text ändern".
            MessageBoxRecorder boxes;
            boxes.enqueue(QMessageBox::Ok);
            // With Ok queued every new text is accepted and the model is marked changed; rows that
            // do not ask leave the answer unused.
            QVERIFY(model->setData(cell, newText));
            QCOMPARE(CBtTexts::text(textIndex), newText);
            QVERIFY(model->changed);
        }
    }

    void refusesOtherColumnsAndRoles()
    {
        const QModelIndex cell = printTextCell(0);
        // Writes to the template column and to a role other than the edit role are refused, and
        // text 0 keeps its default.
        QVERIFY(!model->setData(cell.sibling(cell.row(), 0), QStringLiteral("x")));
        QVERIFY(!model->setData(cell, QStringLiteral("x"), Qt::DisplayRole));
        QCOMPARE(CBtTexts::text(0), QStringLiteral("Wetter:"));
    }

    void sharedRowChangesAllItsIndexes()
    {
        // Editing through index 75 changes the one row that all four indexes share.
        QVERIFY(model->setData(printTextCell(75), QStringLiteral("(Fotos anbei)")));
        for (int i : {10, 17, 75, 76})
            QCOMPARE(CBtTexts::text(i), QStringLiteral("(Fotos anbei)"));
        // Index 87 has its own row, so it keeps its default.
        QCOMPARE(CBtTexts::text(87), QStringLiteral("(siehe Foto)"));
    }

    // Only version 3 with a non-empty array is applied; unknown templates are skipped, the first
    // of two equal templates wins, an empty output is taken as it is, and only the group of the
    // current language is read.
    void loadTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<Expected>("expected");

        const QString wetter = QStringLiteral("Wetter:");
        const QString uhr = QStringLiteral("Uhr");
        QTest::newRow("version 3") << 42 << QVariant(3) << QList<Item>{{wetter, QStringLiteral("Witterung:")}}
                                   << true << QMap<int, QString>{{0, QStringLiteral("Witterung:")}, {4, uhr}};
        QTest::newRow("version 2 ignored") << 42 << QVariant(2) << QList<Item>{{wetter, QStringLiteral("W:")}}
                                           << false << QMap<int, QString>{{0, wetter}};
        QTest::newRow("no version ignored") << 42 << QVariant() << QList<Item>{{wetter, QStringLiteral("W:")}}
                                            << false << QMap<int, QString>{{0, wetter}};
        QTest::newRow("empty array ignored")
            << 42 << QVariant(3) << QList<Item>{} << false << QMap<int, QString>{{0, wetter}};
        QTest::newRow("unknown template dropped")
            << 42 << QVariant(3)
            << QList<Item>{{QStringLiteral("Weather:"), QStringLiteral("X")}, {uhr, QStringLiteral("h")}}
            << true << QMap<int, QString>{{0, wetter}, {4, QStringLiteral("h")}};
        QTest::newRow("template stored twice counts once")
            << 42 << QVariant(3) << QList<Item>{{uhr, QStringLiteral("h")}, {uhr, QStringLiteral("Std.")}}
            << true << QMap<int, QString>{{4, QStringLiteral("h")}};
        QTest::newRow("empty output text")
            << 42 << QVariant(3) << QList<Item>{{uhr, QString()}} << true
            << QMap<int, QString>{{4, QString()}, {60, QStringLiteral("Zugang: %1 Uhr")}};
        QTest::newRow("German group under English")
            << 31 << QVariant(3) << QList<Item>{{uhr, QStringLiteral("h")}} << false
            << QMap<int, QString>{{4, uhr}};
    }
    void loadTexts()
    {
        QFETCH(int, language);
        QFETCH(QVariant, version);
        QFETCH(QList<Item>, items);
        QFETCH(bool, applied);
        QFETCH(Expected, expected);

        // The group is always stored as 42, the value of QLocale::German; the language written
        // next decides whether it is the group read.
        storeGroup(42, version, items);
        QSettings().setValue(QLatin1String(SettingsKeys::Language), language);
        const int rows = model->rowCount();
        QCOMPARE(model->loadTexts(), applied);
        // Loading never adds or removes rows.
        QCOMPARE(model->rowCount(), rows);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(CBtTexts::text(it.key()), it.value());
    }

    // A template the store does not hold keeps the text it had before.
    void loadKeepsTextsMissingFromTheStore()
    {
        // The edit is made first so the test can see that loading keeps it.
        QVERIFY(model->setData(printTextCell(0), QStringLiteral("Witterung:")));
        storeGroup(42, 3, {{QStringLiteral("Uhr"), QStringLiteral("h")}});
        const QList<PrintTextEntry> before = model->entries();
        QVERIFY(model->loadTexts());
        QCOMPARE(CBtTexts::text(0), QStringLiteral("Witterung:"));
        QCOMPARE(CBtTexts::text(4), QStringLiteral("h"));
        QCOMPARE(model->rowCount(), 86);
        // Every template still has exactly one row.
        QSet<QString> templates;
        for (const PrintTextEntry& e : model->entries())
            templates.insert(e.templateText);
        // After loading, the number of distinct templates still equals the number of entries
        // before, so no template gained a second row.
        QCOMPARE(templates.size(), before.size());
    }

    void saveRewritesTheGroup()
    {
        QSettings settings;
        // A stray key and an array element beyond the model's size are placed first; saving must
        // remove both.
        settings.setValue(QStringLiteral("printTexts_42/stale"), 1);
        settings.setValue(QStringLiteral("printTexts_42/values/200/centry"), QStringLiteral("alt"));
        settings.sync();
        QVERIFY(model->setData(printTextCell(4), QStringLiteral("h")));
        QVERIFY(model->saveTexts());

        settings.sync();
        settings.beginGroup(QStringLiteral("printTexts_42"));
        // Only version remains as a direct key, and values as the only child group.
        QCOMPARE(settings.childKeys(), QStringList{QStringLiteral("version")});
        QCOMPARE(settings.value(QStringLiteral("version")).toInt(), 3);
        const int size = settings.beginReadArray(QStringLiteral("values"));
        QCOMPARE(size, model->rowCount());
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            // Each array element holds just its template and output text, in the model's entry
            // order.
            QCOMPARE(settings.childKeys().size(), 2);
            QCOMPARE(settings.value(QStringLiteral("centry")).toString(),
                     model->entries().at(i).templateText);
            QCOMPARE(settings.value(QStringLiteral("transEntry")).toString(),
                     model->entries().at(i).outputText);
        }
        settings.endArray();
        QCOMPARE(settings.childGroups(), QStringList{QStringLiteral("values")});
        settings.endGroup();

        // What was saved comes back.
        CBtTexts::instance()->reset();
        QCOMPARE(CBtTexts::text(4), QStringLiteral("Uhr"));
        QVERIFY(model->loadTexts());
        QCOMPARE(CBtTexts::text(4), QStringLiteral("h"));
        // A text left at its default survives the save and load unchanged.
        QCOMPARE(CBtTexts::text(61), QStringLiteral("Abgang: %1 Uhr"));
    }

    void scriptsSeeTheUserTexts()
    {
        QVERIFY(model->setData(printTextCell(47), QStringLiteral("Notizen:")));
        // The map holds one entry per row, keyed by template text with the current output text as
        // value.
        const QMap<QString, QString> map = currentPrintTextsMap();
        QCOMPARE(map.size(), 86);
        QCOMPARE(map.value(QStringLiteral("Sonstige Notizen:")), QStringLiteral("Notizen:"));
        QCOMPARE(map.value(QStringLiteral("Wetter:")), QStringLiteral("Wetter:"));
    }
};

RVZ_TEST_MAIN(TestPrintTexts)
#include "tst_printtexts.moc"
