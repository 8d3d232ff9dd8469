/*
 * Tests the settings exchange file. writeSettingsExchangeFile writes the CBtSettings store as text
 * sections that start with $MXV$ tokens, and SettingsExchangeReader reads such a file back, in
 * normal or restore mode, and counts the entries it refuses. The helpers in the anonymous
 * namespace write and read print texts and suggestion lists in the key layout those features use.
 * init empties the store and resets g_companyColumnWidthsChanged before each test, and the
 * recorders stand in for message boxes and file dialogs. Saving goes through
 * writeSettingsExchangeFile or the exchange dialog, loading through read(), the dialog, or a
 * backup left by saving a diary.
 */
#include "app/MXVExchangeSettingsDialog.h"
#include "app/MXVTipsWidget.h"
#include "app/ProgramHooks.h"
#include "app/SettingsExchangeFile.h"
#include "common/CBtSettings.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVCompleter.h"
#include "print/CBtConfig.h"
#include "print/CBtTexts.h"

#include "FakeMainWindow.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "StepWatchdog.h"
#include "TestMain.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Each call opens a fresh CBtSettings. A key the store lacks gives an invalid QVariant, which
// several tests check with isValid.
QVariant stored(const QString& key)
{
    return CBtSettings().value(key);
}

void store(const QString& key, const QVariant& value)
{
    CBtSettings().setValue(key, value);
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a lookup in
// emptyStoreWritesDefaults then finds no tokens.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A failed open is flagged by QVERIFY, which returns only from this helper. The text goes out as
// UTF-8, the encoding readText expects.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Print texts of one language as the print text editor stores them.
void storePrintTexts(int language, const QList<QPair<QString, QString>>& texts)
{
    // Layout: the group printTexts_<language> holds version and an array "values" of
    // centry/transEntry pairs. These are the same keys that storeClaimingBillionsOfPrintTexts
    // writes by hand (values/1/centry, values/size).
    CBtSettings settings;
    settings.beginGroup(QStringLiteral("printTexts_%1").arg(language));
    // The round trip checks that this version comes back after a load.
    settings.setValue(QStringLiteral("version"), 3);
    settings.beginWriteArray(QStringLiteral("values"));
    for (int i = 0; i < texts.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("centry"), texts.at(i).first);
        settings.setValue(QStringLiteral("transEntry"), texts.at(i).second);
    }
    settings.endArray();
}

// A missing group reads as size 0 and gives an empty list.
QList<QPair<QString, QString>> printTexts(int language)
{
    CBtSettings settings;
    settings.beginGroup(QStringLiteral("printTexts_%1").arg(language));
    QList<QPair<QString, QString>> texts;
    const int size = settings.beginReadArray(QStringLiteral("values"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        texts << qMakePair(settings.value(QStringLiteral("centry")).toString(),
                           settings.value(QStringLiteral("transEntry")).toString());
    }
    settings.endArray();
    return texts;
}

// One suggestion list as the fields store it.
void storeList(int language, const QString& table, const QString& field, const QStringList& values,
               int tableId, int regIdx, int columnId)
{
    // Keys under completer_<language>/<table>/: tableID for the table, and enabled, regIdx,
    // columnID and values/<n>/centry, numbered from 1, with values/size for the field.
    CBtSettings settings;
    const QString group = QStringLiteral("completer_%1/%2/").arg(language).arg(table);
    settings.setValue(group + QStringLiteral("tableID"), tableId);
    settings.setValue(group + field + QStringLiteral("/enabled"), true);
    settings.setValue(group + field + QStringLiteral("/regIdx"), regIdx);
    settings.setValue(group + field + QStringLiteral("/columnID"), columnId);
    // The old values are removed so a shorter list leaves nothing behind: storing one value over
    // three would otherwise keep values/2 and values/3.
    settings.remove(group + field + QStringLiteral("/values"));
    for (int i = 0; i < values.size(); ++i)
        settings.setValue(group + field + QStringLiteral("/values/%1/centry").arg(i + 1), values.at(i));
    // The size is written separately, and storedList reads exactly this many entries.
    settings.setValue(group + field + QStringLiteral("/values/size"), values.size());
}

QStringList storedList(int language, const QString& table, const QString& field)
{
    CBtSettings settings;
    // .arg(table, field) fills %2 and %3 in one call.
    const QString group = QStringLiteral("completer_%1/%2/%3/values/").arg(language).arg(table, field);
    QStringList values;
    // A missing size reads as 0, which gives an empty list.
    const int size = settings.value(group + QStringLiteral("size")).toInt();
    for (int i = 1; i <= size; ++i)
        values << settings.value(group + QStringLiteral("%1/centry").arg(i)).toString();
    return values;
}

// Forgets the in-memory copy of the settings file, as a new program start would.
void reloadStore()
{
    CBtSettings settings;
    // Pending writes are flushed first, so the copy taken below holds everything stored so far.
    settings.sync();
    const QString path = settings.fileName();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    file.close();
    // The settings read their file again only when its size or time stamp
    // changed, and a time stamp can stay the same under load: a blank line
    // more changes the size, so the next sync surely reads it again.
    QFile::remove(path);
    QFile again(path);
    QVERIFY(again.open(QIODevice::WriteOnly));
    again.write(content + '\n');
    again.close();
    // This sync loads the rewritten file. Numbers then come back as strings, which
    // reloadedStoreWritesLogicalTypes checks on tableID.
    settings.sync();
}

} // namespace

// Each test writes its exchange files into m_dir, which QTemporaryDir removes together with the
// test object.
class TestSettingsExchange : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Uses a reader without a parent widget. The skipped count is taken after read() so that it
    // covers the whole file, and is written only when a pointer is given.
    bool read(const QString& path, bool restore = false, int* skipped = nullptr)
    {
        SettingsExchangeReader reader;
        const bool done = reader.read(path, restore);
        if (skipped)
            *skipped = reader.skippedCompleterKeys();
        return done;
    }

private slots:
    void init()
    {
        // Clearing makes every test start from an empty store, so defaults and absent keys behave
        // the same in every test.
        CBtSettings().clear();
        // Reads set this flag, and truncatedFileKeepsWhatCameBefore needs it false at the start.
        g_companyColumnWidthsChanged = false;
    }

    void roundTripKeepsEveryValue()
    {
        // Values of many types are stored here: strings, bools, ints, dates, lists and font
        // strings. Printout keys with umlauts check that non-ASCII keys survive.
        store(QStringLiteral("exportoptions_companylist"), QStringLiteral("1,59,type,company"));
        store(QStringLiteral("MangelPrintDialog/Current Report"), true);
        store(QStringLiteral("MangelPrintDialog/Selected Firma"), QStringLiteral("Müller Bau"));
        store(QStringLiteral("MangelPrintDialog/Anonymous"), false);
        store(QStringLiteral("MangelPrintDialog/Sort By Date"), true);
        store(QStringLiteral("MangelPrintDialog/Sort Ascending"), false);
        store(QStringLiteral("MangelPrintDialog/dateFilter"), 2);
        store(QStringLiteral("MangelPrintDialog/fromDate"), QDate(2024, 3, 1));
        store(QStringLiteral("MangelPrintDialog/toDate"), QDate(2024, 12, 31));
        // Items holding the list separators come back split.
        store(QStringLiteral("MangelPrintDialog/Firms"),
              QStringList{QStringLiteral("Elektro Süd"), QStringLiteral("A;B")});
        store(QStringLiteral("file/NumberOfBackups"), 7);
        store(QStringLiteral("file/FileSize"), 250);
        store(QStringLiteral("foto/imagesize"), 1600);
        store(QStringLiteral("sketch/width"), 1024);
        store(QStringLiteral("sketch/height"), 768);
        store(QStringLiteral("tips/showTipsOnStart"), true);
        store(QStringLiteral("tips/lastShownTip"), 12);
        store(QStringLiteral("PhotoAlbumUploadDialog/Layout-Index"), 2);
        store(QStringLiteral("PhotoAlbumUploadDialog/Layout"), QStringLiteral("Kacheln"));
        store(QStringLiteral("PhotoAlbumUploadDialog/Host"), QStringLiteral("ftp.example.test"));
        store(QStringLiteral("PhotoAlbumUploadDialog/User-ID"), QStringLiteral("bauleiter"));
        store(QStringLiteral("PhotoAlbumUploadDialog/Filename"), QStringLiteral("album"));
        store(QStringLiteral("language"), 111);
        store(QStringLiteral("Printout/Kopfzeile"), QStringLiteral("DejaVu Sans,11,-1,5,75,0,0,0,0,0"));
        store(QStringLiteral("Printout/Überschriften"), QStringLiteral("DejaVu Sans,16,-1,5,75,0,0,0,0,0"));
        store(QStringLiteral("Printout/Normaltext"), QStringLiteral("DejaVu Serif,9,-1,5,50,0,0,0,0,0"));
        store(QStringLiteral("Printout/Fußzeile"), QStringLiteral("DejaVu Sans,7,-1,5,50,0,0,0,0,0"));
        store(QStringLiteral("Printout/Left Margin"), 20);
        store(QStringLiteral("Printout/Right Margin"), 12);
        store(QStringLiteral("Printout/Top Margin"), 8);
        store(QStringLiteral("Printout/Bottom Margin"), 9);
        store(QStringLiteral("CompanyOutputFormats/format1Field1"), QStringLiteral("type"));
        store(QStringLiteral("CompanyOutputFormats/format1Field2"), QStringLiteral("lastname"));
        store(QStringLiteral("CompanyOutputFormats/format1Field3"), QStringLiteral("company"));
        store(QStringLiteral("CompanyOutputFormats/format1Field2InBrackets"), QStringLiteral("true"));
        store(QStringLiteral("CompanyOutputFormats/format1Field3InBrackets"), QStringLiteral("false"));
        store(QStringLiteral("CompanyOutputFormats/format2Field1"), QStringLiteral("city"));
        store(QStringLiteral("CompanyOutputFormats/format2Field2"), QStringLiteral("company"));
        store(QStringLiteral("CompanyOutputFormats/format2Field3"), QStringLiteral("email"));
        store(QStringLiteral("CompanyOutputFormats/format2Field4"), QStringLiteral("empty"));
        store(QStringLiteral("CompanyOutputFormats/format2Field3InBrackets"), QStringLiteral("true"));
        store(QStringLiteral("CompanyOutputFormats/format2Field4InBrackets"), QStringLiteral("true"));
        // One item holding a space comes back as two items, 120 and 5.
        store(QStringLiteral("Geometries/ProjectData/Company1ColumnWidths"),
              QStringList{QStringLiteral("40"), QStringLiteral("120 5")});
        store(QStringLiteral("Geometries/ProjectData/Company2ColumnWidths"),
              QStringList{QStringLiteral("60")});

        // The texts hold an inner line break, an empty translation and a trailing line break. The
        // whole list must come back equal.
        const QList<QPair<QString, QString>> german = {
            {QStringLiteral("Bautagesbericht"), QStringLiteral("Tagesbericht\nBaustelle Nord")},
            {QStringLiteral("Mängel"), QString()},
            {QStringLiteral("Fußzeile"), QStringLiteral("Seite %1 von %2\n")},
        };
        storePrintTexts(42, german);
        storePrintTexts(31, {{QStringLiteral("Daily report"), QStringLiteral("Site diary")}});

        const QStringList values = {QStringLiteral("Fenster undicht\nim Bad"), QStringLiteral("Tür klemmt"),
                                    QStringLiteral("Öl auf Straße")};
        storeList(42, QStringLiteral("Mängel"), QStringLiteral("Beschreibung"), values, 3, 2, 4);
        storeList(31, QStringLiteral("Deficiencies"), QStringLiteral("Description"), {QStringLiteral("leak")},
                  3, 2, 4);

        const QString path = file(QStringLiteral("roundtrip.sxf"));
        QVERIFY(writeSettingsExchangeFile(path));

        // The store is emptied after writing, so every value checked below comes from the file.
        CBtSettings().clear();
        // The reader works through the window, whose completerUpdates must show exactly one update
        // after a successful load.
        FakeMainWindow window;
        QVERIFY(read(path));
        QCOMPARE(window.completerUpdates, 1);
        QVERIFY(g_companyColumnWidthsChanged);

        QCOMPARE(stored(QStringLiteral("exportoptions_companylist")).toString(),
                 QStringLiteral("1,59,type,company"));
        // Bools and numbers such as dateFilter come back as text, so they are compared as strings,
        // while dates still convert with toDate.
        QCOMPARE(stored(QStringLiteral("MangelPrintDialog/Current Report")).toString(),
                 QStringLiteral("true"));
        QCOMPARE(stored(QStringLiteral("MangelPrintDialog/Selected Firma")).toString(),
                 QStringLiteral("Müller Bau"));
        QCOMPARE(stored(QStringLiteral("MangelPrintDialog/Anonymous")).toString(), QStringLiteral("false"));
        QCOMPARE(stored(QStringLiteral("MangelPrintDialog/dateFilter")).toString(), QStringLiteral("2"));
        QCOMPARE(stored(QStringLiteral("MangelPrintDialog/fromDate")).toDate(), QDate(2024, 3, 1));
        QCOMPARE(stored(QStringLiteral("MangelPrintDialog/toDate")).toDate(), QDate(2024, 12, 31));
        // "A;B" comes back split at the separator, as the comment above the store call says.
        QCOMPARE(stored(QStringLiteral("MangelPrintDialog/Firms")).toStringList(),
                 (QStringList{QStringLiteral("Elektro Süd"), QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(stored(QStringLiteral("file/NumberOfBackups")).toInt(), 7);
        QCOMPARE(stored(QStringLiteral("file/FileSize")).toInt(), 250);
        QCOMPARE(stored(QStringLiteral("foto/imagesize")).toInt(), 1600);
        QCOMPARE(stored(QStringLiteral("sketch/width")).toInt(), 1024);
        QCOMPARE(stored(QStringLiteral("sketch/height")).toInt(), 768);
        QCOMPARE(stored(QStringLiteral("tips/showTipsOnStart")).toString(), QStringLiteral("true"));
        QCOMPARE(stored(QStringLiteral("tips/lastShownTip")).toInt(), 12);
        QCOMPARE(stored(QStringLiteral("PhotoAlbumUploadDialog/Layout-Index")).toString(),
                 QStringLiteral("2"));
        QCOMPARE(stored(QStringLiteral("PhotoAlbumUploadDialog/Layout")).toString(),
                 QStringLiteral("Kacheln"));
        QCOMPARE(stored(QStringLiteral("PhotoAlbumUploadDialog/Host")).toString(),
                 QStringLiteral("ftp.example.test"));
        QCOMPARE(stored(QStringLiteral("PhotoAlbumUploadDialog/User-ID")).toString(),
                 QStringLiteral("bauleiter"));
        QCOMPARE(stored(QStringLiteral("PhotoAlbumUploadDialog/Filename")).toString(),
                 QStringLiteral("album"));
        QCOMPARE(stored(QStringLiteral("language")).toInt(), 111);
        QCOMPARE(stored(QStringLiteral("Printout/Überschriften")).toString(),
                 QStringLiteral("DejaVu Sans,16,-1,5,75,0,0,0,0,0"));
        QCOMPARE(stored(QStringLiteral("Printout/Fußzeile")).toString(),
                 QStringLiteral("DejaVu Sans,7,-1,5,50,0,0,0,0,0"));
        QCOMPARE(stored(QStringLiteral("Printout/Left Margin")).toInt(), 20);
        QCOMPARE(stored(QStringLiteral("Printout/Bottom Margin")).toInt(), 9);
        QCOMPARE(stored(QStringLiteral("CompanyOutputFormats/format2Field3")).toString(),
                 QStringLiteral("email"));
        QCOMPARE(stored(QStringLiteral("CompanyOutputFormats/format2Field4InBrackets")).toString(),
                 QStringLiteral("true"));
        // The item "120 5" comes back split into 120 and 5.
        QCOMPARE(stored(QStringLiteral("Geometries/ProjectData/Company1ColumnWidths")).toStringList(),
                 (QStringList{QStringLiteral("40"), QStringLiteral("120"), QStringLiteral("5")}));
        QCOMPARE(stored(QStringLiteral("Geometries/ProjectData/Company2ColumnWidths")).toStringList(),
                 QStringList{QStringLiteral("60")});

        // The German texts come back equal pair by pair, with empty and multi-line values intact.
        QCOMPARE(printTexts(42), german);
        QCOMPARE(stored(QStringLiteral("printTexts_42/version")).toInt(), 3);
        QCOMPARE(printTexts(31).size(), 1);

        // An entry with an inner line break survives in the suggestion list.
        QCOMPARE(storedList(42, QStringLiteral("Mängel"), QStringLiteral("Beschreibung")), values);
        QCOMPARE(storedList(31, QStringLiteral("Deficiencies"), QStringLiteral("Description")),
                 QStringList{QStringLiteral("leak")});
        QCOMPARE(stored(QStringLiteral("completer_42/Mängel/Beschreibung/enabled")).toString(),
                 QStringLiteral("true"));
        // Ids and tab indexes are this installation's business: the fields
        // register them again.
        for (const char* key : {"completer_42/Mängel/tableID", "completer_42/Mängel/Beschreibung/regIdx",
                                "completer_42/Mängel/Beschreibung/columnID"})
            QVERIFY2(!stored(QString::fromUtf8(key)).isValid(), key);

        // The company formats are in effect at once.
        QCOMPARE(getCompanyOutputFormat1FieldIdx1(), int(CompanyFieldType));
        QVERIFY(getCompanyOutputFormat1Field2InBrackets());
        QVERIFY(!getCompanyOutputFormat1Field3InBrackets());
        QCOMPARE(getCompanyOutputFormat2FieldIdx1(), int(CompanyFieldCity));
        QCOMPARE(getCompanyOutputFormat2FieldIdx4(), int(CompanyFieldEmpty));
    }

    // An empty store writes the defaults, and a file that leaves out the
    // column widths leaves the stored ones alone.
    void emptyStoreWritesDefaults()
    {
        // The store is empty here, so the file holds only what the writer falls back to.
        const QString path = file(QStringLiteral("defaults.sxf"));
        QVERIFY(writeSettingsExchangeFile(path));
        const QStringList lines = readText(path).split(QLatin1Char('\n'));
        // Gives the line offset lines below a token line. A token that is missing gives
        // "<missing>" rather than lines.value(-1 + offset), which for offset 1 would silently
        // return the first line.
        auto after = [&](const char* token, int offset) {
            const int at = lines.indexOf(QString::fromUtf8(token));
            return at < 0 ? QStringLiteral("<missing>") : lines.value(at + offset);
        };
        QCOMPARE(after("$MXV$NumberOfBackups", 1), QStringLiteral("4"));
        QCOMPARE(after("$MXV$FileSize4Warning", 1), QStringLiteral("100"));
        QCOMPARE(after("$MXV$ImageSize", 1), QStringLiteral("1000"));
        // SketchSize holds width then height, so offset 2 is the height.
        QCOMPARE(after("$MXV$SketchSize", 2), QStringLiteral("600"));
        QCOMPARE(after("$MXV$TipSetting", 1), QStringLiteral("false"));
        // TipSetting holds showTipsOnStart then lastShownTip.
        QCOMPARE(after("$MXV$TipSetting", 2), QStringLiteral("-1"));
        QCOMPARE(after("$MXV$TOK_PhotoalbumUploadSettings", 1), QStringLiteral("0"));
        // PrintSettings opens with a font line. Offsets 5 to 8 are the left, right, top and bottom
        // margins, so offset 8 is the bottom margin, matching positions 4 to 7 in
        // numbersTheProgramCannotUseAreNotTaken_data.
        QCOMPARE(after("$MXV$PrintSettings", 1), QStringLiteral("Arial, 10,-1,5,75,0,0,0,0,0"));
        QCOMPARE(after("$MXV$PrintSettings", 8), QStringLiteral("10"));
        // An empty section is written as its start token directly followed by its end token.
        QCOMPARE(after("$MXV$UserTexts", 1), QStringLiteral("$MXV$UserTextsEnd"));
        QCOMPARE(after("$MXV$CompleterTexts", 1), QStringLiteral("$MXV$CompleterTextsEnd"));
        QCOMPARE(after("$MXV$TOK_CompanyFormatSettings", 2), QStringLiteral("company"));
        QCOMPARE(after("$MXV$TOK_CompanyFormatSettings", 7), QStringLiteral("lastname"));
        // With no widths stored, no width section is written.
        QVERIFY(!lines.contains(QStringLiteral("$MXV$TOK_Company1Columnwidths")));

        // These widths must survive a load of a file that has no width section.
        store(QStringLiteral("Geometries/ProjectData/Company1ColumnWidths"),
              QStringList{QStringLiteral("33")});
        QVERIFY(read(path));
        QCOMPARE(stored(QStringLiteral("Geometries/ProjectData/Company1ColumnWidths")).toStringList(),
                 QStringList{QStringLiteral("33")});
        // The defaults the file carries are loaded, like any other value.
        QCOMPARE(stored(QStringLiteral("file/NumberOfBackups")).toInt(), 4);
        QCOMPARE(stored(QStringLiteral("Printout/Top Margin")).toInt(), 10);
    }

    // After a reload the settings file hands numbers back as text; the file
    // still names them as numbers and flags, so loading it over longer lists
    // with other ids keeps both.
    void reloadedStoreWritesLogicalTypes()
    {
        // tableID 11, regIdx 5 and columnID 7 are what the file is checked to carry.
        storeList(42, QStringLiteral("Baustoffe"), QStringLiteral("Einheit"), {QStringLiteral("m²")}, 11, 5,
                  7);
        reloadStore();
        // After the reload the number comes back as a QString, which is the case under test.
        QCOMPARE(stored(QStringLiteral("completer_42/Baustoffe/tableID")).userType(),
                 int(QMetaType::QString));
        const QString path = file(QStringLiteral("typed.sxf"));
        QVERIFY(writeSettingsExchangeFile(path));
        const QString text = readText(path);
        // Each entry is a key line, a type line and a value line. The types are written as the
        // value's logical type, int or bool, even though the store now hands back strings.
        QVERIFY(text.contains(QStringLiteral("completer_42/Baustoffe/Einheit/values/size\nint\n1\n")));
        QVERIFY(text.contains(QStringLiteral("completer_42/Baustoffe/tableID\nint\n11\n")));
        QVERIFY(text.contains(QStringLiteral("completer_42/Baustoffe/Einheit/columnID\nint\n7\n")));
        QVERIFY(text.contains(QStringLiteral("completer_42/Baustoffe/Einheit/enabled\nbool\ntrue\n")));
        // String values are followed by an $MXV$StringEnd line, which lets a value hold line
        // breaks.
        QVERIFY(text.contains(
            QStringLiteral("completer_42/Baustoffe/Einheit/values/1/centry\nQString\nm²\n$MXV$StringEnd\n")));

        // A longer local list with other ids is stored over the saved one before loading.
        storeList(42, QStringLiteral("Baustoffe"), QStringLiteral("Einheit"),
                  {QStringLiteral("kg"), QStringLiteral("t"), QStringLiteral("Sack")}, 99, 1, 3);
        QVERIFY(read(path));
        // A normal load merges the lists: file entry 1 (m²) replaces kg, local entries 2 and 3
        // stay, and size 1 from the file does not shrink the list of 3.
        QCOMPARE(storedList(42, QStringLiteral("Baustoffe"), QStringLiteral("Einheit")),
                 (QStringList{QStringLiteral("m²"), QStringLiteral("t"), QStringLiteral("Sack")}));
        // The local ids 99, 1 and 3 are kept rather than the file's 11, 5 and 7.
        QCOMPARE(stored(QStringLiteral("completer_42/Baustoffe/tableID")).toInt(), 99);
        QCOMPARE(stored(QStringLiteral("completer_42/Baustoffe/Einheit/regIdx")).toInt(), 1);
        QCOMPARE(stored(QStringLiteral("completer_42/Baustoffe/Einheit/columnID")).toInt(), 3);
    }

    // Restoring a backup lets its lists replace the stored ones.
    void restoreReplacesLists()
    {
        storeList(42, QStringLiteral("Mängel"), QStringLiteral("Raumname"), {QStringLiteral("Büro")}, 3, 2,
                  5);
        const QString path = file(QStringLiteral("backup.sxf"));
        QVERIFY(writeSettingsExchangeFile(path));
        // The list is changed to two entries and a list in another language is added after the
        // backup was written.
        storeList(42, QStringLiteral("Mängel"), QStringLiteral("Raumname"),
                  {QStringLiteral("Küche"), QStringLiteral("Flur")}, 3, 2, 5);
        storeList(31, QStringLiteral("Deficiencies"), QStringLiteral("Room"), {QStringLiteral("Hall")}, 3, 2,
                  5);
        // Restore mode (second argument true) replaces the lists instead of merging them. A merge
        // would have kept Flur as entry 2.
        QVERIFY(read(path, true));
        QCOMPARE(storedList(42, QStringLiteral("Mängel"), QStringLiteral("Raumname")),
                 QStringList{QStringLiteral("Büro")});
        // A language group that the backup does not hold is removed entirely.
        QVERIFY(!CBtSettings().childGroups().contains(QStringLiteral("completer_31")));
    }

    void truncatedFileKeepsWhatCameBefore()
    {
        const QString path = file(QStringLiteral("truncated.sxf"));
        // The file stops after the sketch width: SketchSize needs two lines and only one follows.
        writeText(path, QStringLiteral("$MXV$NumberOfBackups\n9\n$MXV$SketchSize\n640\n"));
        MessageBoxRecorder boxes;
        FakeMainWindow window;
        // The read fails and reports one error box.
        QVERIFY(!read(path));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        QCOMPARE(boxes.last().text, QStringLiteral("unerwartetes Dateiende in Zeile 5!"));
        // Values read before the error stay stored.
        QCOMPARE(stored(QStringLiteral("file/NumberOfBackups")).toInt(), 9);
        QCOMPARE(stored(QStringLiteral("sketch/width")).toInt(), 640);
        // A failed read skips the completer update and leaves the column-width flag unset.
        QCOMPARE(window.completerUpdates, 0);
        QVERIFY(!g_companyColumnWidthsChanged);

        // An empty file is a load that changes nothing.
        writeText(path, QString());
        // An empty file has no sections, so the read succeeds and still sets the flag as any
        // finished load does.
        QVERIFY(read(path));
        QVERIFY(g_companyColumnWidthsChanged);
    }

    void foreignKeysInSuggestionsAreNotTaken_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("skipped");
        // Each row places foreign or ill-typed entries before a valid suggestion, and each one is
        // counted.
        QTest::newRow("restart file")
            << QStringLiteral("file/reopenFilename\nQString\n/tmp/evil.bb2\n$MXV$StringEnd\n") << 1;
        // One key lies outside the completer groups, and one reaches out of them through "..".
        QTest::newRow("upload host and restart file")
            << QStringLiteral("PhotoAlbumUploadDialog/Host\nQString\nevil.example\n$MXV$StringEnd\n"
                              "completer_42/../file/reopenFilename\nQString\nx\n$MXV$StringEnd\n")
            << 2;
        // These entries have a language group that is not used, an int where centry needs a
        // QString, and a qlonglong where enabled needs a bool.
        QTest::newRow("unknown language and wrong types")
            << QStringLiteral("completer_7/T/F/values/size\nint\n4\n"
                              "completer_42/T/F/values/1/centry\nint\n4\n"
                              "completer_42/T/F/enabled\nqlonglong\n1\n")
            << 3;
    }

    void foreignKeysInSuggestionsAreNotTaken()
    {
        QFETCH(QString, entries);
        QFETCH(int, skipped);
        // The host is stored first so the row that sets it from the suggestion section can be seen
        // to leave it alone.
        store(QStringLiteral("PhotoAlbumUploadDialog/Host"), QStringLiteral("own.example"));
        const QString path = file(QStringLiteral("foreign.sxf"));
        writeText(path,
                  QStringLiteral("$MXV$CompleterTexts\n") + entries +
                      QStringLiteral("completer_42/T/F/values/1/centry\nQString\nGerüst\n$MXV$StringEnd\n"
                                     "completer_42/T/F/values/size\nint\n1\n"
                                     "$MXV$CompleterTextsEnd\n"));
        QWidget dialog;
        MessageBoxRecorder boxes;
        // Unlike read(), this reader gets a parent widget; the warning is still caught by
        // MessageBoxRecorder.
        SettingsExchangeReader reader(&dialog);
        // Refused entries do not fail the read.
        QVERIFY(reader.read(path, false));
        QCOMPARE(reader.skippedCompleterKeys(), skipped);
        // The key stays absent, whether it was given directly or through "..".
        QVERIFY(!stored(QStringLiteral("file/reopenFilename")).isValid());
        QCOMPARE(stored(QStringLiteral("PhotoAlbumUploadDialog/Host")).toString(),
                 QStringLiteral("own.example"));
        QVERIFY(!CBtSettings().childGroups().contains(QStringLiteral("completer_7")));
        // The valid entry after the refused ones is still taken, so one bad entry does not stop
        // the section.
        QCOMPARE(storedList(42, QStringLiteral("T"), QStringLiteral("F")),
                 QStringList{QStringLiteral("Gerüst")});
        // A single warning reports all skipped entries (3 in the last row) and carries their count
        // in its text.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("Einstellungen laden"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("%1 Einträge wurden nicht übernommen, da sie nicht zu den Textvorschlägen "
                                "gehören oder ihr Wert außerhalb des erlaubten Bereichs liegt.")
                     .arg(skipped));
    }

    // Every number of the file is held to what the program can use: a number
    // outside is not taken, the stored value stays and the entry is counted.
    void numbersTheProgramCannotUseAreNotTaken_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");

        // The largest 32-bit int, outside every range below.
        const QString big = QStringLiteral("2147483647");
        struct Plain
        {
            const char* name;
            const char* token;
            // The other lines of the section hold "-" as filler.
            int position; // of the key's line in its section
            int lines;
            const char* key;
            int before;
            int lowest;
            int highest;
        };
        // The highest tip index is one less than the number of tip texts. lowest -1 lets the
        // stored value be -1, the default the file writes.
        const int lastTip = MXVTipsWidget::tipTexts().size() - 1;
        const Plain plain[] = {
            {"backups", "$MXV$NumberOfBackups", 0, 1, "file/NumberOfBackups", 4, 0, 25},
            {"file size", "$MXV$FileSize4Warning", 0, 1, "file/FileSize", 100, 0, 2000},
            {"photo size", "$MXV$ImageSize", 0, 1, "foto/imagesize", 1000, 300, 5000},
            {"sketch width", "$MXV$SketchSize", 0, 2, "sketch/width", 800, 0, 10000},
            {"sketch height", "$MXV$SketchSize", 1, 2, "sketch/height", 600, 0, 10000},
            {"last tip", "$MXV$TipSetting", 1, 2, "tips/lastShownTip", 3, -1, lastTip},
            {"left margin", "$MXV$PrintSettings", 4, 8, "Printout/Left Margin", 15, 0, 70},
            {"right margin", "$MXV$PrintSettings", 5, 8, "Printout/Right Margin", 15, 0, 70},
            {"top margin", "$MXV$PrintSettings", 6, 8, "Printout/Top Margin", 10, 0, 70},
            {"bottom margin", "$MXV$PrintSettings", 7, 8, "Printout/Bottom Margin", 10, 0, 70},
        };
        for (const Plain& row : plain) {
            // For sketch height (position 1 of 2 lines) with 601, this builds
            // "$MXV$SketchSize\n-\n601\n".
            const auto section = [&](const QString& number) {
                QStringList lines;
                for (int i = 0; i < row.lines; ++i)
                    lines << (i == row.position ? number : QStringLiteral("-"));
                return QString::fromLatin1(row.token) + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) +
                       QLatin1Char('\n');
            };
            const QString key = QString::fromLatin1(row.key);
            // Numbers past 32 bits (read as an int they would be 0) and past 64.
            QStringList outside{big,
                                QString::number(row.lowest - 1),
                                QString::number(row.highest + 1),
                                QStringLiteral("-1"),
                                QStringLiteral("2147483648"),
                                QStringLiteral("4294967303"),
                                QStringLiteral("99999999999"),
                                QStringLiteral("-2147483649"),
                                QStringLiteral("99999999999999999999999")};
            // For backups, lowest - 1 is "-1" and would repeat the literal -1, so duplicates are
            // removed to give each number one row.
            outside.removeDuplicates();
            for (const QString& number : qAsConst(outside)) {
                bool fits = false;
                // toLongLong fails on the 23-digit number and leaves fits false, so that row stays
                // in as outside.
                const qlonglong value = number.toLongLong(&fits);
                // A number inside the range gets no refusal row. For last tip, whose lowest is -1,
                // "-1" is dropped here and covered by the "at its lowest" row.
                if (fits && value >= row.lowest && value <= row.highest)
                    continue;
                // The stored value before and after is the same, which is how the test marks a
                // refused row.
                QTest::addRow("%s %s", row.name, qPrintable(number))
                    << section(number) << key << QVariant(row.before) << QVariant(row.before);
            }
            // Both bounds themselves are taken.
            QTest::addRow("%s at its lowest", row.name) << section(QString::number(row.lowest)) << key
                                                        << QVariant(row.before) << QVariant(row.lowest);
            QTest::addRow("%s at its highest", row.name) << section(QString::number(row.highest)) << key
                                                         << QVariant(row.before) << QVariant(row.highest);
        }
        // 4294967338 is 2^32 + 42, so read into 32 bits it would become 42. 36 is refused, and 129
        // is taken in the row below.
        for (const QString& number :
             {big, QStringLiteral("-1"), QStringLiteral("36"), QStringLiteral("4294967338")})
            QTest::addRow("language %s", qPrintable(number))
                << QStringLiteral("$MXV$Language\n%1\n").arg(number) << QStringLiteral("language")
                << QVariant(42) << QVariant(42);
        QTest::newRow("language taken") << QStringLiteral("$MXV$Language\n129\n")
                                        << QStringLiteral("language") << QVariant(42) << QVariant(129);

        // A print text count of -1 is none (counts beyond the texts present:
        // printTextCountBeyondItsTexts).
        QTest::newRow("print texts -1")
            << QStringLiteral(
                   "$MXV$UserTexts\nprintTexts_42\n3\nvalues\n-1\n$MXV$GroupEnd\n$MXV$UserTextsEnd\n")
            << QStringLiteral("printTexts_42/values/size") << QVariant(1) << QVariant(1);

        // A list size must name the entries present after the load.
        const QString list = QStringLiteral("completer_42/T/F/values/");
        // The file has only entry 2 (Kies) and then the size. The test stores entry 1 (Sand)
        // beforehand, so after the load two entries exist.
        const auto suggestions = [&](const QString& type, const QString& number) {
            return QStringLiteral("$MXV$CompleterTexts\n") + list +
                   QStringLiteral("2/centry\nQString\nKies\n$MXV$StringEnd\n") + list +
                   QStringLiteral("size\n") + type + QLatin1Char('\n') + number +
                   QStringLiteral("\n$MXV$CompleterTextsEnd\n");
        };
        // The size must be refused or taken the same way under int and under qlonglong.
        for (const QString& type : {QStringLiteral("int"), QStringLiteral("qlonglong")}) {
            for (const QString& number : {big, QStringLiteral("-1"), QStringLiteral("3")})
                QTest::addRow("list size %s %s", qPrintable(type), qPrintable(number))
                    << suggestions(type, number) << list + QStringLiteral("size") << QVariant(1)
                    << QVariant(1);
            // 2 is the count present after the load, so it is taken. 3 names an entry that is not
            // there and is refused.
            QTest::addRow("list size %s 2", qPrintable(type))
                << suggestions(type, QStringLiteral("2")) << list + QStringLiteral("size") << QVariant(1)
                << QVariant(2);
        }
        // 2^40 fits a qlonglong but still names far more entries than exist.
        QTest::newRow("list size 2^40")
            << suggestions(QStringLiteral("qlonglong"), QStringLiteral("1099511627776"))
            << list + QStringLiteral("size") << QVariant(1) << QVariant(1);
        // 4294967298 is 2^32 + 2. Cut to 32 bits it would be 2, a size that is taken, so the int
        // tag must refuse it rather than wrap it.
        QTest::newRow("list size beyond int")
            << suggestions(QStringLiteral("int"), QStringLiteral("4294967298"))
            << list + QStringLiteral("size") << QVariant(1) << QVariant(1);
        QTest::newRow("list size past 64 bits")
            << suggestions(QStringLiteral("qlonglong"), QStringLiteral("99999999999999999999"))
            << list + QStringLiteral("size") << QVariant(1) << QVariant(1);
    }

    // A print text group whose count runs beyond the texts it holds, or does
    // not fit a number: the group is not taken and counted, and the file is
    // read on from the group's end (once the count swallowed the rest of the
    // file as print texts).
    void printTextCountBeyondItsTexts_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("lastInSection");
        QTest::addColumn<bool>("taken");
        // 4294967303 is 2^32 + 7. Every count here names more than the one pair written or does
        // not fit an int, and each is tried both inside and at the end of the section.
        for (const char* count : {"2", "2147483647", "4294967303", "99999999999", "-1"}) {
            for (bool last : {false, true})
                QTest::addRow("%s%s", count, last ? " at the section end" : "")
                    << QString::fromLatin1(count) << last << false;
        }
        // A count of 1 matches the single pair written. Count 0 writes no pair and sits at the
        // section end.
        QTest::newRow("count of the texts") << QStringLiteral("1") << false << true;
        QTest::newRow("none") << QStringLiteral("0") << true << true;
    }
    void printTextCountBeyondItsTexts()
    {
        QFETCH(QString, count);
        QFETCH(bool, lastInSection);
        QFETCH(bool, taken);
        const QList<QPair<QString, QString>> before = {
            {QStringLiteral("Bauleiter"), QStringLiteral("Polier")},
            {QStringLiteral("Wetter:"), QStringLiteral("Witterung:")}};
        storePrintTexts(42, before);
        // The English group follows or precedes the German one and must always be read.
        const QString english = QStringLiteral("printTexts_31\n3\nvalues\n1\nWeather:\n$MXV$StringEnd\n"
                                               "Conditions:\n$MXV$StringEnd\n$MXV$GroupEnd\n");
        // The group holds its name, version 3, the array name, the count and then the pairs, each
        // string followed by $MXV$StringEnd.
        QString german = QStringLiteral("printTexts_42\n3\nvalues\n") + count + QLatin1Char('\n');
        // One pair is written for every count except 0, so a count of 2 runs past the texts
        // present.
        if (count != QLatin1String("0"))
            german += QStringLiteral("Bauleiter\n$MXV$StringEnd\nBauleiterin\n$MXV$StringEnd\n");
        // The group ends with its own end line, or with the section's.
        const QString content =
            lastInSection ? english + german : german + QStringLiteral("$MXV$GroupEnd\n") + english;
        const QString path = file(QStringLiteral("printtexts.sxf"));
        writeText(path, QStringLiteral("$MXV$UserTexts\n") + content +
                            QStringLiteral("$MXV$UserTextsEnd\n$MXV$ImageSize\n1200\n"));
        MessageBoxRecorder boxes;
        int skipped = -1;
        QVERIFY(read(path, false, &skipped));
        // A refused group counts as one skipped entry.
        QCOMPARE(skipped, taken ? 0 : 1);
        if (taken)
            QCOMPARE(printTexts(42), (count == QLatin1String("0")
                                          ? QList<QPair<QString, QString>>()
                                          : QList<QPair<QString, QString>>{{QStringLiteral("Bauleiter"),
                                                                            QStringLiteral("Bauleiterin")}}));
        else
            QCOMPARE(printTexts(42), before);
        // The groups and sections after it are read.
        QCOMPARE(printTexts(31), (QList<QPair<QString, QString>>{
                                     {QStringLiteral("Weather:"), QStringLiteral("Conditions:")}}));
        QCOMPARE(stored(QStringLiteral("foto/imagesize")).toInt(), 1200);
    }

    // Company column widths are taken only where the project data dialog can
    // show them.
    void columnWidthsOutsideTheDialog_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        const QStringList before{QStringLiteral("60"), QStringLiteral("70")};
        // 4294967303 would be 7 if read into 32 bits, and 7681 is one past the widest width taken
        // in the row below. Any bad item refuses the whole line.
        for (const char* line : {"120 2147483648", "120 4294967303", "120 99999999999", "120 2147483647",
                                 "120 -5", "120 7681", "120 breit"})
            QTest::newRow(line) << QString::fromLatin1(line) << before;
        // 0 and 7680 are the bounds. The double space adds no empty item.
        QTest::newRow("widths it shows") << QStringLiteral("120 0 7680  45")
                                         << QStringList{QStringLiteral("120"), QStringLiteral("0"),
                                                        QStringLiteral("7680"), QStringLiteral("45")};
    }
    void columnWidthsOutsideTheDialog()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        store(QStringLiteral("Geometries/ProjectData/Company1ColumnWidths"),
              QStringList{QStringLiteral("60"), QStringLiteral("70")});
        const QString path = file(QStringLiteral("widths.sxf"));
        // The second width section follows the checked one, so the file must be read on after a
        // refused line.
        writeText(path, QStringLiteral("$MXV$TOK_Company1Columnwidths\n") + line +
                            QStringLiteral("\n$MXV$TOK_Company2Columnwidths\n80 90\n"));
        MessageBoxRecorder boxes;
        int skipped = -1;
        QVERIFY(read(path, false, &skipped));
        // Only refused rows expect the two stored widths back, so two items mark a refusal, which
        // counts as one skipped entry.
        QCOMPARE(skipped, expected.size() == 2 ? 1 : 0);
        QCOMPARE(stored(QStringLiteral("Geometries/ProjectData/Company1ColumnWidths")).toStringList(),
                 expected);
        QCOMPARE(stored(QStringLiteral("Geometries/ProjectData/Company2ColumnWidths")).toStringList(),
                 (QStringList{QStringLiteral("80"), QStringLiteral("90")}));
    }

    void numbersTheProgramCannotUseAreNotTaken()
    {
        QFETCH(QString, content);
        QFETCH(QString, key);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        // A suggestion list and print texts of size 1 are set up, so completer and print rows have
        // a before value of 1.
        storeList(42, QStringLiteral("T"), QStringLiteral("F"), {QStringLiteral("Sand")}, 3, 2, 1);
        storePrintTexts(42, {{QStringLiteral("Bauleiter"), QStringLiteral("Bauleiterin")}});
        // The other keys get their before value here, since the lines above already cover
        // completer and printTexts keys.
        if (!key.startsWith(QLatin1String("completer_")) && !key.startsWith(QLatin1String("printTexts_")))
            store(key, before);
        const QString path = file(QStringLiteral("numbers.sxf"));
        writeText(path, content);
        MessageBoxRecorder boxes;
        int skipped = -1;
        QVERIFY(read(path, false, &skipped));
        // Compared as qlonglong, because the store may hand back a number or text.
        QCOMPARE(stored(key).toLongLong(), after.toLongLong());
        // A taken row must have after different from before, or it would be checked as refused.
        // None of the bounds equals its before value.
        const bool taken = before != after;
        QCOMPARE(skipped, taken ? 0 : 1);
        QCOMPARE(boxes.count(), taken ? 0 : 1);
        if (key.startsWith(QLatin1String("completer_"))) {
            // The lists the fields read: no entry that is not there.
            QCOMPARE(readCompleterValues(QStringLiteral("completer_42/T/F")).size(), after.toInt());
        }
    }

    void unknownTypeIsReportedAndReadPast()
    {
        const QString path = file(QStringLiteral("unknown.sxf"));
        // QDate is no type tag the reader takes.
        writeText(path, QStringLiteral("$MXV$CompleterTexts\ncompleter_42/T/F/values/size\nQDate\n3\n"
                                       "$MXV$CompleterTextsEnd\n$MXV$ImageSize\n1200\n"));
        MessageBoxRecorder boxes;
        QVERIFY(read(path));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("unbekannter Datentyp im Abschnitt Completertexte (Zeile 3)."));
        // Reading goes on after the unknown entry, so the later section is still loaded.
        QCOMPARE(stored(QStringLiteral("foto/imagesize")).toInt(), 1200);
    }

    // A file with CR LF line ends, sections in another order and no number
    // where one belongs.
    void crlfFileInAnyOrder()
    {
        const QString path = file(QStringLiteral("crlf.sxf"));
        // Lines end in CR LF, the ImageSize token has spaces around it, and both ImageSize and
        // NumberOfBackups carry a word where a number belongs.
        writeText(path, QStringLiteral("$MXV$Language\r\n42\r\n  $MXV$ImageSize  \r\nviel\r\n"
                                       "$MXV$NumberOfBackups\r\nkeine\r\n"
                                       "$MXV$TOK_SelectedCompanies\r\nA;;B;\r\n"));
        MessageBoxRecorder boxes;
        int skipped = -1;
        QVERIFY(read(path, false, &skipped));
        QCOMPARE(stored(QStringLiteral("language")).toInt(), 42);
        // No number counts as 0: no backups, but no photo size either.
        QCOMPARE(stored(QStringLiteral("file/NumberOfBackups")).toInt(), 0);
        // "viel" also counts as 0, which is below the photo size's lowest of 300, so it is refused
        // and the key stays absent.
        QVERIFY(!stored(QStringLiteral("foto/imagesize")).isValid());
        // The one skipped entry is that photo size.
        QCOMPARE(skipped, 1);
        // Empty items between and after the separators are dropped.
        QCOMPARE(stored(QStringLiteral("MangelPrintDialog/Firms")).toStringList(),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }

    void unusableFilesAreReported()
    {
        MessageBoxRecorder boxes;
        // An empty path fails without any message box.
        QVERIFY(!writeSettingsExchangeFile(QString()));
        QCOMPARE(boxes.count(), 0);
        const QString noFolder = file(QStringLiteral("missing/settings.sxf"));
        // The write fails because the folder does not exist, and the message names the path with
        // native separators.
        QVERIFY(!writeSettingsExchangeFile(noFolder));
        QCOMPARE(boxes.last().text, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.")
                                        .arg(QDir::toNativeSeparators(noFolder)));
        // Reading the same missing file fails with its own message.
        QVERIFY(!read(noFolder));
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        QCOMPARE(boxes.last().text, QStringLiteral("Die Datei %1 konnte nicht geöffnet werden.")
                                        .arg(QDir::toNativeSeparators(noFolder)));
    }

    void dialogSavesAndLoads()
    {
        store(QStringLiteral("foto/imagesize"), 1800);
        store(QStringLiteral("Printout/Left Margin"), 22);
        const QString path = file(QStringLiteral("chosen"));
        FileDialogRecorder files;
        MessageBoxRecorder boxes;
        {
            MXVExchangeSettingsDialog dialog;
            // Save is the preselected mode.
            QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("radioButtonSave"))->isChecked());
            // A cancelled file dialog leaves the dialog Rejected. The same dialog is then used
            // again.
            files.enqueueCancel();
            dialog.accept_clicked();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            files.enqueue(path);
            dialog.accept_clicked();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(files.last().caption, QStringLiteral("Einstellungen speichern"));
            QCOMPARE(files.last().filter, QStringLiteral("Settings Exchange Files (*.sxf)"));
        }
        QVERIFY(QFile::exists(path + QStringLiteral(".sxf")));

        store(QStringLiteral("foto/imagesize"), 500);
        store(QStringLiteral("Printout/Left Margin"), 30);
        // CBtConfig is loaded while the store holds margin 30, so the check at the end shows that
        // loading the file replaced its in-memory margin.
        CBtConfig::instance()->load();
        QCOMPARE(CBtConfig::instance()->leftMargin, 30);
        MXVExchangeSettingsDialog dialog;
        dialog.findChild<QRadioButton*>(QStringLiteral("radioButtonLoad"))->setChecked(true);
        // Answering Cancel to the overwrite question stops the load, and the dialog is Rejected
        // with the store unchanged.
        boxes.enqueue(QMessageBox::Cancel);
        dialog.accept_clicked();
        QCOMPARE(boxes.last().text, QStringLiteral("Vorhandene Einstellungen werden überschrieben und gehen "
                                                   "verloren.\nMöchten Sie dennoch Einstellungen laden?"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(stored(QStringLiteral("foto/imagesize")).toInt(), 500);

        // Loading takes the path with the extension added when saving.
        files.enqueue(path + QStringLiteral(".sxf"));
        dialog.accept_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(files.last().caption, QStringLiteral("Einstellungen laden"));
        QCOMPARE(stored(QStringLiteral("foto/imagesize")).toInt(), 1800);
        // The print configuration took the loaded margin, so it does not write its old one back.
        QCOMPARE(CBtConfig::instance()->leftMargin, 22);
    }

    void restoreWithoutBackupFolder()
    {
        // Removing the app local data folder leaves no backup.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        MXVExchangeSettingsDialog dialog;
        // Without backups, loadSettings(true) fails before any file dialog opens.
        QVERIFY(!dialog.loadSettings(true));
        QCOMPARE(files.count(), 0);
        QCOMPARE(boxes.last().text, QStringLiteral("Es existieren keine gespeicherten Einstellungen."));
    }

    // Saving a diary leaves a settings backup that loads again.
    // A store written elsewhere whose print text list claims far more
    // entries than it holds: saving a diary, which backs up the settings,
    // finishes, and the backup holds the entries there.
    void storeClaimingBillionsOfPrintTexts()
    {
        // The program hooks are installed first, as in savingADiaryBacksUpTheSettings.
        installProgramHooks();
        store(QStringLiteral("printTexts_42/version"), 3);
        store(QStringLiteral("printTexts_42/values/1/centry"), QStringLiteral("Wetter:"));
        store(QStringLiteral("printTexts_42/values/1/transEntry"), QStringLiteral("Witterung:"));
        // One entry is present but the size claims 2147483647.
        store(QStringLiteral("printTexts_42/values/size"), 2147483647);
        const QString diary = file(QStringLiteral("claims.bb2"));
        {
            StepWatchdog watchdog(QStringLiteral("Saving a diary with its settings backup"));
            MessageBoxRecorder boxes;
            MXVDocument document;
            QVERIFY(document.newDocument(false));
            QCOMPARE(document.save(diary), 0);
            document.close();
        }
        // The group is removed so that the checks below see only what the backup restores.
        CBtSettings().remove(QStringLiteral("printTexts_42"));
        int skipped = -1;
        // The backup at settingsBackupPath(1) is read in restore mode.
        QVERIFY(read(MXVDocument::settingsBackupPath(1), true, &skipped));
        // The backup holds a size matching its one entry, so nothing is refused.
        QCOMPARE(skipped, 0);
        QCOMPARE(printTexts(42),
                 (QList<QPair<QString, QString>>{{QStringLiteral("Wetter:"), QStringLiteral("Witterung:")}}));
    }

    void savingADiaryBacksUpTheSettings()
    {
        installProgramHooks();
        store(QStringLiteral("sketch/width"), 1111);
        const QString diary = file(QStringLiteral("backup-test.bb2"));
        {
            MessageBoxRecorder boxes;
            MXVDocument document;
            QVERIFY(document.newDocument(false));
            QCOMPARE(document.save(diary), 0);
            document.close();
        }
        // The diary save left its settings backup at this path.
        const QString backup = MXVDocument::settingsBackupPath(1);
        QVERIFY(QFile::exists(backup));
        store(QStringLiteral("sketch/width"), 10);
        // The restore brings back 1111 over the 10 stored after the save.
        QVERIFY(read(backup, true));
        QCOMPARE(stored(QStringLiteral("sketch/width")).toInt(), 1111);
    }
};

RVZ_TEST_MAIN(TestSettingsExchange)
#include "tst_settingsexchange.moc"
