/*
 * Tests the company list export: parsing and writing the stored export setting, the options dialog
 * that edits it, the exact bytes of exported text files and the Pocket PC variant. initTestCase
 * builds one DiaryFixture database with three company rows, and every slot shares it. Each slot
 * writes the setting through store() before constructing a dialog, because the dialog reads it
 * when it is built. FileDialogRecorder and MessageBoxRecorder answer the save dialog and message
 * boxes from queued replies and record each call, so slots can check captions, filters and texts
 * without user input. Exported files go to a temporary directory that lives for the whole run.
 */
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"
#include "TmpfsMounts.h"

#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/CompanyListExport.h"
#include "masterdata/MXVExportoptionsDialog.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace CompanyListExport;

// Test object whose private slots run in declaration order. The lettersOutsideWindows1252 slot
// changes and then restores the shared data, so later slots still see the original last names.
class TestCompanyListExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Output directory for every export; the files in it are removed together with it when the
    // test object is destroyed.
    QTemporaryDir out;

    // A null string removes the key instead of storing an empty value, so the dialog falls back to
    // its default exactly as on a fresh installation.
    static void store(const QString& setting)
    {
        QSettings settings;
        if (setting.isNull())
            settings.remove(QLatin1String(SettingsKeys::ExportOptionsCompanyList));
        else
            settings.setValue(QLatin1String(SettingsKeys::ExportOptionsCompanyList), setting);
    }
    static QString stored()
    {
        // Returns an empty string when the key is absent, which lets slots compare the stored text
        // directly.
        return QSettings().value(QLatin1String(SettingsKeys::ExportOptionsCompanyList)).toString();
    }
    // Collects the visible item texts in row order, so list contents and their order can be
    // compared as one QStringList.
    static QStringList texts(const QListWidget* list)
    {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << list->item(i)->text();
        return result;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // The "<missing>" marker keeps a missing file from comparing equal to an expected empty
        // export, so the "neither" row proves that a file was actually created.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(out.isValid());
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        // Inserts one company row with the given id, category, type, last name, firm, telephone
        // and pos values.
        const auto company = [this](int id, int category, const char* type, const char* last,
                                    const char* firm, const char* phone, int pos) {
            QVERIFY(diary->insert(QStringLiteral("company"),
                                  {{QStringLiteral("id"), id},
                                   {QStringLiteral("category"), category},
                                   {QStringLiteral("type"), QString::fromUtf8(type)},
                                   {QStringLiteral("lastname"), QString::fromUtf8(last)},
                                   {QStringLiteral("company"), QString::fromUtf8(firm)},
                                   {QStringLiteral("telephone"), QString::fromUtf8(phone)},
                                   {QStringLiteral("pos"), pos}}));
        };
        company(1, 1, "Bauherr", "Müller", "Privat", "0711", 0);
        company(2, 2, "Rohbau", "Huber", "Huber Bau", "089", 0);
        // Category -1 marks this row, and no export in these tests ever contains it: neither the
        // text export rows nor the Pocket PC file show "Frozen GmbH".
        company(3, -1, "Rohbau", "Alt", "Frozen GmbH", "000", 1);
        // Models are created after the inserts so that they select all three rows.
        diary->document()->createModels();
    }
    void cleanupTestCase() { diary.reset(); }

    // Setting format as exercised here: the list number, then the separator code, then field
    // column names. For the list number, 1 means persons, 2 means trades, 3 means both and 0 means
    // neither. Unknown or empty names are skipped, and a trailing comma yields no extra field.
    void parse_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("lists");
        QTest::addColumn<int>("separator");
        QTest::addColumn<QStringList>("columns");
        // The default setting and a null setting both give both lists, separator index 0 and the
        // four default columns in that order.
        QTest::newRow("default") << QString(DefaultSetting) << true << 3 << 0
                                 << QStringList{"type", "company", "lastname", "telephone"};
        QTest::newRow("empty is the default")
            << QString() << true << 3 << 0 << QStringList{"type", "company", "lastname", "telephone"};
        QTest::newRow("trades, tab, trailing comma")
            << "2,9,email," << true << 2 << 1 << QStringList{"email"};
        QTest::newRow("persons, bar") << "1,124,city,plz" << true << 1 << 2 << QStringList{"city", "plz"};
        // A setting with only one part does not parse: lists and separator stay 0 and no field is
        // chosen.
        QTest::newRow("one part") << "1" << false << 0 << 0 << QStringList{};
        QTest::newRow("unknown name skipped")
            << "3,59,street,nonsense,,mobile" << true << 3 << 0 << QStringList{"street", "mobile"};
        // The separator code 44 is not among the codes the dialog offers, so it falls back to
        // index 0 while the field still parses.
        QTest::newRow("comma code") << "1,44,type" << true << 1 << 0 << QStringList{"type"};
        QTest::newRow("no fields") << "3,59," << true << 3 << 0 << QStringList{};
    }
    // parseSetting turns the text into field indexes, and fields() maps each index back to its
    // column name for the comparison.
    void parse()
    {
        QFETCH(QString, setting);
        QFETCH(bool, parsed);
        QFETCH(int, lists);
        QFETCH(int, separator);
        QFETCH(QStringList, columns);
        const Options options = parseSetting(setting);
        QCOMPARE(options.parsed, parsed);
        QCOMPARE(options.lists, lists);
        QCOMPARE(options.separatorIndex, separator);
        QStringList names;
        for (int index : options.fieldIndexes)
            names << QLatin1String(fields().at(index).column);
        QCOMPARE(names, columns);
        // What is written reads back the same.
        if (parsed)
            QCOMPARE(parseSetting(settingText(lists, separatorCodes().at(separator), options.fieldIndexes))
                         .fieldIndexes,
                     options.fieldIndexes);
    }

    void lineAndEncoding()
    {
        // With the flag set, the number comes first. Values are joined by the separator without
        // quoting, so "b;c" adds an extra separator, and an empty last value leaves a trailing
        // one.
        QCOMPARE(exportLine({"a", "b;c", ""}, 2, true, QLatin1Char(';')), QStringLiteral("2;a;b;c;"));
        QCOMPARE(exportLine({"a", "b"}, 2, false, QLatin1Char('\t')), QStringLiteral("a\tb"));
        // With no values but the flag set, only the number and one separator remain: "1|".
        QCOMPARE(exportLine({}, 1, true, QLatin1Char('|')), QStringLiteral("1|"));
        // Characters that Windows-1252 can hold become single bytes; the check mark cannot, so it
        // becomes '?'.
        QCOMPARE(toWindows1252(QString::fromUtf8("Müller €ß✓")), QByteArray("M\xfcller \x80\xdf?"));
        // With no fields, the text still ends in a comma after the separator code.
        QCOMPARE(settingText(0, 59, {}), QStringLiteral("0,59,"));
    }

    // The dialog opens with the stored choice.
    void dialogState()
    {
        // With no stored setting, both lists are checked, the four default fields are selected and
        // the remaining seven are offered in this fixed order.
        store(QString());
        MXVExportoptionsDialog dialog(diary->document(), nullptr);
        QCOMPARE(dialog.form.ok->text(), QStringLiteral("Export"));
        QVERIFY(dialog.form.checkBoxCat1->isChecked());
        QVERIFY(dialog.form.checkBoxCat2->isChecked());
        QCOMPARE(texts(dialog.form.listWidgetSelected), (QStringList{"Typ", "Firma", "Nachname", "Telefon"}));
        QCOMPARE(texts(dialog.form.listWidgetAvail),
                 (QStringList{"Vorname", QString::fromUtf8("Straße"), "Postleitzahl", "Stadt", "Fax", "Handy",
                              "Email"}));
        QCOMPARE(dialog.form.comboBoxSeperator->currentText(), QStringLiteral(";"));

        // An unparsable setting leaves both checkboxes unchecked and both field lists empty, with
        // not even the available fields filled in.
        store(QStringLiteral("1"));
        MXVExportoptionsDialog bare(diary->document(), nullptr);
        QVERIFY(!bare.form.checkBoxCat1->isChecked());
        QCOMPARE(bare.form.listWidgetSelected->count(), 0);
        QCOMPARE(bare.form.listWidgetAvail->count(), 0);
    }

    // Add, remove, up and down; Export stores the choice before the file is asked for.
    void listButtons()
    {
        // Trades only, tab separator, one field; the trailing comma parses as no further field.
        store(QStringLiteral("2,9,email,"));
        MXVExportoptionsDialog dialog(diary->document(), nullptr);
        QVERIFY(!dialog.form.checkBoxCat1->isChecked());
        QCOMPARE(dialog.form.comboBoxSeperator->currentText(), QStringLiteral("tab"));
        dialog.form.listWidgetAvail->setCurrentRow(0); // Typ
        // Add moves the current available item to the end of the selection and makes it current,
        // so the following up and down clicks act on it.
        QTest::mouseClick(dialog.form.add, Qt::LeftButton);
        QCOMPARE(texts(dialog.form.listWidgetSelected), (QStringList{"Email", "Typ"}));
        QCOMPARE(dialog.form.listWidgetSelected->currentRow(), 1);
        QTest::mouseClick(dialog.form.up, Qt::LeftButton);
        // A second up at row 0 and a second down at the last row change nothing; the order is
        // checked after each pair.
        QTest::mouseClick(dialog.form.up, Qt::LeftButton); // already first
        QCOMPARE(texts(dialog.form.listWidgetSelected), (QStringList{"Typ", "Email"}));
        QTest::mouseClick(dialog.form.down, Qt::LeftButton);
        QTest::mouseClick(dialog.form.down, Qt::LeftButton); // already last
        QCOMPARE(texts(dialog.form.listWidgetSelected), (QStringList{"Email", "Typ"}));
        // Double-click removes the current selected item, which is still the type field after the
        // moves, and appends it to the end of the available list.
        QMetaObject::invokeMethod(&dialog, "on_listWidgetSelected_itemDoubleClicked");
        QCOMPARE(texts(dialog.form.listWidgetSelected), (QStringList{"Email"}));
        QCOMPARE(texts(dialog.form.listWidgetAvail).last(), QStringLiteral("Typ"));
        dialog.form.listWidgetAvail->setCurrentRow(-1);
        // With no current available row, add does nothing and the selection keeps its single
        // entry.
        QTest::mouseClick(dialog.form.add, Qt::LeftButton); // no current item
        QCOMPARE(dialog.form.listWidgetSelected->count(), 1);

        dialog.form.comboBoxSeperator->setCurrentIndex(2);
        FileDialogRecorder files;
        // The save dialog is cancelled. The setting must already be stored, with separator index 2
        // written as code 124 and no trailing comma once a field exists; the dialog stays open and
        // no message is shown.
        files.enqueueCancel();
        MessageBoxRecorder boxes;
        dialog.show();
        QTest::mouseClick(dialog.form.ok, Qt::LeftButton);
        QCOMPARE(stored(), QStringLiteral("2,124,email"));
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.last().caption, QStringLiteral("Firmenliste exportieren"));
        QCOMPARE(files.last().filter, QStringLiteral("Export-Dateien (*.txt *.csv)"));
        QVERIFY(dialog.isVisible());
        QVERIFY(boxes.isEmpty());
    }

    // The file, byte by byte.
    void exportFile_data()
    {
        QTest::addColumn<bool>("persons");
        QTest::addColumn<bool>("trades");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("setting");
        // Both lists write the category number before each row. A single list writes no number,
        // and every line ends in CR LF. The expected setting keeps separator code 59 and the
        // default fields.
        QTest::newRow("both") << true << true
                              << QByteArray(
                                     "1;Bauherr;Privat;M\xfcller;0711\r\n2;Rohbau;Huber Bau;Huber;089\r\n")
                              << "3,59,type,company,lastname,telephone";
        QTest::newRow("persons") << true << false << QByteArray("Bauherr;Privat;M\xfcller;0711\r\n")
                                 << "1,59,type,company,lastname,telephone";
        QTest::newRow("trades") << false << true << QByteArray("Rohbau;Huber Bau;Huber;089\r\n")
                                << "2,59,type,company,lastname,telephone";
        QTest::newRow("neither") << false << false << QByteArray() << "0,59,type,company,lastname,telephone";
    }
    // Starts from the default setting, then changes only the checkboxes, so the stored text
    // differs from the default only in its list number.
    void exportFile()
    {
        QFETCH(bool, persons);
        QFETCH(bool, trades);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, setting);
        store(QString());
        const QString path = out.filePath(QStringLiteral("export.txt"));
        QFile::remove(path);
        MXVExportoptionsDialog dialog(diary->document(), nullptr);
        dialog.form.checkBoxCat1->setChecked(persons);
        dialog.form.checkBoxCat2->setChecked(trades);
        FileDialogRecorder files;
        files.enqueue(path);
        MessageBoxRecorder boxes;
        dialog.show();
        QTest::mouseClick(dialog.form.ok, Qt::LeftButton);
        QCOMPARE(read(path), bytes);
        QCOMPARE(stored(), setting);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Export wurde erfolgreich abgeschlossen!"));
        // A successful export accepts and closes the dialog after one success message.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // Exporting with neither list writes an empty file and stores list 0, yet a new dialog
        // reopens with both lists checked.
        if (!persons && !trades) {
            MXVExportoptionsDialog again(diary->document(), nullptr);
            QVERIFY(again.form.checkBoxCat1->isChecked() && again.form.checkBoxCat2->isChecked());
        }
    }

    // Every letter arrives: a file whose text fits Windows-1252 is written in
    // it, any other as UTF-8 after a byte-order mark.
    void lettersOutsideWindows1252_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Text that fits Windows-1252 is written in it without a byte-order mark; the en dash also
        // fits.
        QTest::newRow("umlauts and euro")
            << QStringLiteral("Müller € – ß") << QByteArray("1;M\xfcller \x80 \x96 \xdf\r\n2;Huber\r\n");
        QTest::newRow("Turkish, Polish and Czech names")
            << QStringLiteral("Ayşe Öztürk, Łukasz Dvořák")
            << QByteArray("\xef\xbb\xbf"
                          "1;") +
                   QStringLiteral("Ayşe Öztürk, Łukasz Dvořák").toUtf8() + QByteArray("\r\n2;Huber\r\n");
        QTest::newRow("Cyrillic") << QStringLiteral("Шевченко")
                                  << QByteArray("\xef\xbb\xbf"
                                                "1;") +
                                         QStringLiteral("Шевченко").toUtf8() + QByteArray("\r\n2;Huber\r\n");
    }
    void lettersOutsideWindows1252()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // Changes the last name of company 1 directly in the database, then reselects the model so
        // the export reads the new value.
        const auto setLastName = [this](const QString& lastName) {
            QSqlQuery update(diary->db());
            update.prepare(QStringLiteral("UPDATE company SET lastname = ? WHERE id = 1"));
            update.addBindValue(lastName);
            QVERIFY(update.exec());
            QVERIFY(diary->document()->modelCompany1()->select());
        };
        setLastName(name);
        // Restores the original name even when a check fails, because later slots expect it byte
        // for byte.
        const auto restore = qScopeGuard([&] { setLastName(QStringLiteral("Müller")); });
        // Both lists with only the last name field, so each line is the category number and the
        // name.
        store(QStringLiteral("3,59,lastname"));
        const QString path = out.filePath(QStringLiteral("letters.txt"));
        QFile::remove(path);
        MXVExportoptionsDialog dialog(diary->document(), nullptr);
        FileDialogRecorder files;
        files.enqueue(path);
        MessageBoxRecorder boxes;
        QTest::mouseClick(dialog.form.ok, Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Export wurde erfolgreich abgeschlossen!"));
        QCOMPARE(read(path), bytes);
    }

    // A suffix-less name gets ".txt"; a separator inside a value stays unquoted.
    void suffixAndTab()
    {
        // Tab separator, both lists, last-name field only; the chosen path has no suffix.
        store(QStringLiteral("3,9,lastname"));
        const QString path = out.filePath(QStringLiteral("liste"));
        MXVExportoptionsDialog dialog(diary->document(), nullptr);
        FileDialogRecorder files;
        files.enqueue(path);
        MessageBoxRecorder boxes;
        QTest::mouseClick(dialog.form.ok, Qt::LeftButton);
        QCOMPARE(files.last().defaultSuffix, QStringLiteral("txt"));
        // The export is written to the name with ".txt" appended, so reading the bare path would
        // find nothing.
        QCOMPARE(read(path + QStringLiteral(".txt")), QByteArray("1\tM\xfcller\r\n2\tHuber\r\n"));
        QCOMPARE(boxes.count(), 1);

        // The same name again: the file so made is replaced only after a
        // question; No shows the save dialog again, which is then cancelled.
        QFile stale(path + QStringLiteral(".txt"));
        QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("old");
        stale.close();
        MXVExportoptionsDialog second(diary->document(), nullptr);
        files.enqueue(path);
        // The existing file triggers a question whose text uses native separators. Answering No
        // reopens the save dialog, which cancels because nothing more is queued. That makes three
        // save dialogs in total counting the first export, and the old content is left untouched.
        boxes.enqueue(QMessageBox::No);
        QTest::mouseClick(second.form.ok, Qt::LeftButton);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Datei %1 existiert bereits.\nMöchten Sie sie ersetzen?")
                     .arg(QDir::toNativeSeparators(path + QStringLiteral(".txt"))));
        QCOMPARE(files.count(), 3);
        QCOMPARE(read(path + QStringLiteral(".txt")), QByteArray("old"));
    }

    // A link at the chosen name is replaced by the export, never written
    // through: the file it points to keeps its bytes.
    void linkAtTheNameIsReplaced()
    {
        store(QString());
        const QString letter = out.filePath(QStringLiteral("Brief.txt"));
        const QString path = out.filePath(QStringLiteral("verlinkt.txt"));
        QFile::remove(path);
        {
            QFile file(letter);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Writes 29 bytes of known content to compare afterwards; the scope closes the file
            // before the link is made.
            QCOMPARE(file.write("Sehr geehrte Damen und Herren"), qint64(29));
        }
        QVERIFY(QFile::link(letter, path));
        MXVExportoptionsDialog dialog(diary->document(), nullptr);
        FileDialogRecorder files;
        files.enqueue(path);
        MessageBoxRecorder boxes;
        dialog.show();
        QTest::mouseClick(dialog.form.ok, Qt::LeftButton);
        QCOMPARE(boxes.last().text, QStringLiteral("Export wurde erfolgreich abgeschlossen!"));
        QCOMPARE(read(letter), QByteArray("Sehr geehrte Damen und Herren"));
        // After export the name is a regular file with content, while the link's former target
        // still holds its original bytes.
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(!read(path).isEmpty());
    }

    // A write error is reported, not success; the dialog stays open.
    void writeError()
    {
        TmpfsMounts tmpfs;
        // Mounts a 4k tmpfs; an empty result means mounting is not allowed here, and the slot is
        // skipped.
        const QString where = tmpfs.mount(out.filePath(QStringLiteral("small")), QStringLiteral("4k"));
        if (where.isEmpty())
            QSKIP("this machine does not allow mounting a file system");
        {
            // Fill the small file system.
            QFile filler(where + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(512, 'x');
            // Writes 512-byte blocks until a write falls short or a flush fails, leaving the file
            // system full. The scope closes the filler file.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        store(QString());
        // Names with the files' own suffixes on the full disk, so the save
        // dialog's suffix leaves them as they are.
        const QString fullText = where + QStringLiteral("/full.txt");
        const QString fullPocket = where + QStringLiteral("/full.btm");
        MXVExportoptionsDialog dialog(diary->document(), nullptr);
        FileDialogRecorder files;
        // The first queued name is used by the dialog export and the second by the later Pocket PC
        // export.
        files.enqueue(fullText);
        files.enqueue(fullPocket);
        MessageBoxRecorder boxes;
        dialog.show();
        QTest::mouseClick(dialog.form.ok, Qt::LeftButton);
        // On a write failure the dialog stays open, and a single "Fehler" message names the path
        // as given.
        QVERIFY(dialog.isVisible());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(fullText));

        // The Pocket PC export to the full disk returns false and adds its own error message.
        QVERIFY(!exportPocketPcCompanyList(nullptr, diary->document()));
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
    }

    // The Pocket PC file: five lines per entry, persons first, no frozen copies.
    void pocketPc()
    {
        const QString path = out.filePath(QStringLiteral("firmen"));
        FileDialogRecorder files;
        files.enqueue(path);
        files.enqueueCancel();
        MessageBoxRecorder boxes;
        // The first call writes to the bare name with ".btm" appended. Each entry takes five
        // lines: type, firm, last name, category number and an empty line. Persons come before
        // trades, and the category -1 row is left out.
        QVERIFY(exportPocketPcCompanyList(nullptr, diary->document()));
        QCOMPARE(files.last().caption, QStringLiteral("Firmenliste nach Pocket PC exportieren"));
        QCOMPARE(files.last().filter, QStringLiteral("Export-Dateien (*.btm)"));
        QCOMPARE(read(path + QStringLiteral(".btm")),
                 QByteArray(
                     "Bauherr\r\nPrivat\r\nM\xfcller\r\n1\r\n\r\nRohbau\r\nHuber Bau\r\nHuber\r\n2\r\n\r\n"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Export wurde erfolgreich abgeschlossen!"));
        // The second call gets the queued cancel, returns false and shows no message.
        QVERIFY(!exportPocketPcCompanyList(nullptr, diary->document()));
        QCOMPARE(boxes.count(), 1);
    }
};

RVZ_TEST_MAIN(TestCompanyListExport)
#include "tst_companylistexport.moc"
