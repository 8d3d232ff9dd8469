// The CSV table writers against a real diary: the files byte for byte, the two
// passes and their filters, the messages and the failures.
#include "CsvExportFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"
#include "TmpfsMounts.h"

#include "document/CompanyFilter.h"
#include "export/ExportTables.h"
#include "export/MXVCDataExportSections.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCodec>

#include <memory>

using namespace CsvExportFixture;

namespace {

// A file that cannot be opened reads as "<missing>", so a missing export differs from any real
// expected content and shows plainly in a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The bit array is sized ExportSelectionSize so that every flag index fits; the three filters are
// set from the arguments.
ExportSelection selection(bool currentOnly, bool withoutCompany, bool companyFilter)
{
    ExportSelection flags(ExportSelectionSize);
    flags.setBit(ExportCurrentReportOnly, currentOnly);
    flags.setBit(ExportRowsWithoutCompany, withoutCompany);
    flags.setBit(ExportCompanyFilter, companyFilter);
    return flags;
}

// Sorting always goes by the date button; only the direction varies.
QBitArray sortFlags(bool ascending)
{
    QBitArray flags(ExportSortFlagsSize);
    flags.setBit(ExportSortDateButton, true);
    flags.setBit(ExportSortAscending, ascending);
    return flags;
}

} // namespace

// Runs the CSV writers against one diary filled once for all tests. Tests that add or drop rows
// open a transaction first, and cleanup rolls it back, so every test starts from the fixture's
// rows. Each test gets a fresh output folder in m_out.
class TestCsvExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> m_diary;
    std::unique_ptr<QTemporaryDir> m_out;
    // Holds the file systems a test mounts; cleanup unmounts all of them.
    TmpfsMounts m_tmpfs;

    QString outFile(const QString& name) const { return m_out->filePath(name); }

private slots:
    // The default locale and the company formats are set before the diary is filled and before any
    // export runs, so every test works with the same setup.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        useTestCompanyFormats();
        m_diary = std::make_unique<DiaryFixture>();
        QVERIFY(m_diary->isValid());
        QVERIFY(fill(m_diary->db()));
    }

    void cleanupTestCase() { m_diary.reset(); }

    void init() { m_out = std::make_unique<QTemporaryDir>(); }

    void cleanup()
    {
        // Mounts lie inside the output folder (unwritableFileIsReported mounts at
        // outFile("small")), so they are unmounted before that folder is removed.
        m_tmpfs.unmountAll();
        m_out.reset();
        // Tests that change the diary do so in a transaction of their own.
        if (m_diary->db().driver()->hasFeature(QSqlDriver::Transactions))
            m_diary->db().rollback();
    }

    // table is the writer index passed to runExport, expected is the reference file under
    // tests/export/data, and count is the number of rows the closing message reports. The rows
    // with withoutCompany false check that filter; for example, deficiencies have 4 rows in all
    // but only 2 with a company.
    void files_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<bool>("withoutCompany");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("acceptances") << 0 << true << "Abnahmen.csv" << 4;
        QTest::newRow("attendees") << 1 << true << "Anwesende Personen.csv" << 4;
        QTest::newRow("deficiencies") << 2 << true << "Mängel.csv" << 4;
        QTest::newRow("deficiencies with a company") << 2 << false << "Mängel mit Firma.csv" << 2;
        QTest::newRow("delays") << 3 << true << "Verzüge.csv" << 2;
        QTest::newRow("obstructions") << 4 << true << "Behinderungen.csv" << 2;
        QTest::newRow("measures") << 5 << true << "Wichtige Baumaßnahmen.csv" << 2;
        QTest::newRow("directives") << 6 << true << "Weisungen.csv" << 3;
        QTest::newRow("directives with a company") << 6 << false << "Weisungen mit Firma.csv" << 1;
        QTest::newRow("auxiliary services") << 7 << true << "Zusatzleistungen.csv" << 2;
        QTest::newRow("telephone notices") << 8 << true << "Telefonnotizen.csv" << 4;
        QTest::newRow("concerns") << 9 << true << "Bedenkenanmeldungen.csv" << 2;
        QTest::newRow("materials") << 10 << true << "Baustoffe.csv" << 5;
        QTest::newRow("deliveries") << 11 << true << "Pläne und Dokumente.csv" << 2;
        QTest::newRow("equipment") << 12 << true << "Geräte und Maschinen.csv" << 3;
    }
    void files()
    {
        QFETCH(int, table);
        QFETCH(bool, withoutCompany);
        QFETCH(QString, expected);
        QFETCH(int, count);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        const QString path = outFile(QStringLiteral("out.csv"));
        dialogs.enqueue(path);
        // Both reports, no date or company filter, ascending by date; the suggested name is "Bau -
        // " plus the table's file name, and the dialog's directory must end with it.
        QVERIFY(ExportTables::runExport(
            table, nullptr, CurrentReport, selection(false, withoutCompany, false), false, QDate(), QDate(),
            {}, ExportSortByDate, sortFlags(true), QStringLiteral("Bau - ") + ExportTables::fileName(table)));
        const QByteArray written = readFile(path);
        // RVZ_SOURCE_DIR gives the source tree that holds the reference files.
        const QString expectedPath =
            qEnvironmentVariable("RVZ_SOURCE_DIR") + QStringLiteral("/tests/export/data/") + expected;
        // Without this check, a missing reference and a missing export would both read as
        // "<missing>" and compare equal.
        QVERIFY2(QFileInfo::exists(expectedPath), qPrintable(expectedPath));
        QCOMPARE(written, readFile(expectedPath));

        // Exactly one save dialog and one information box are expected, and the box text carries
        // the row count.
        QCOMPARE(dialogs.count(), 1);
        const MXVFileDialog::Request request = dialogs.last();
        QCOMPARE(request.caption, QStringLiteral("Wählen Sie die Datei für den Datenexport"));
        QCOMPARE(request.filter, QStringLiteral("Export-Dateien (*csv)"));
        QVERIFY2(request.directory.endsWith(QStringLiteral("Bau - ") + ExportTables::fileName(table)),
                 qPrintable(request.directory));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Information);
        QCOMPARE(boxes.last().title,
                 QStringLiteral("Datenexport der Tabelle '%1'").arg(ExportTables::tableName(table)));
        QCOMPARE(boxes.last().text, QStringLiteral("Es wurden %1 Datensätze exportiert.").arg(count));
    }

    // Which acceptances each combination of filters takes.
    void passes_data()
    {
        QTest::addColumn<bool>("currentOnly");
        QTest::addColumn<bool>("withoutCompany");
        QTest::addColumn<QList<int>>("companies"); // filter on when not empty
        QTest::addColumn<QDate>("from");           // date filter on when valid
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("descriptions");
        const QList<int> none;
        const QDate noDate;
        QTest::newRow("with a company") << false << false << none << noDate << noDate
                                        << QStringList{"Elektro; Teil 1", "Rohbau abgenommen"};
        QTest::newRow("deleted and missing company too")
            << false << true << none << noDate << noDate
            << QStringList{"Dach \"fertig\"", "Elektro; Teil 1", "Rohbau abgenommen", "Zeile 1\nZeile 2"};
        QTest::newRow("current report")
            << true << true << none << noDate << noDate << QStringList{"Dach \"fertig\"", "Elektro; Teil 1"};
        QTest::newRow("company filter") << false << false << QList<int>{MuellerId} << noDate << noDate
                                        << QStringList{"Rohbau abgenommen"};
        // The filter limits the rows with a company only.
        QTest::newRow("company filter, current report, rows without a company")
            << true << true << QList<int>{MuellerId} << noDate << noDate << QStringList{"Dach \"fertig\""};
        QTest::newRow("from after to") << false << true << none << QDate(2025, 3, 12) << QDate(2025, 3, 5)
                                       << QStringList{"Dach \"fertig\"", "Elektro; Teil 1"};
        QTest::newRow("date range both passes")
            << false << true << none << QDate(2025, 3, 3) << QDate(2025, 3, 3)
            << QStringList{"Rohbau abgenommen", "Zeile 1\nZeile 2"};
        QTest::newRow("nothing") << false << false << QList<int>{SchmidtId} << noDate << noDate
                                 << QStringList();
    }
    // Always exports table 0, acceptances. The date filter is on when from is valid, and the
    // company filter when companies is not empty. Column 2 of each line is the description, after
    // the report and date columns. The descriptions are sorted before comparison, so only which
    // rows come out counts, not their order.
    void passes()
    {
        QFETCH(bool, currentOnly);
        QFETCH(bool, withoutCompany);
        QFETCH(QList<int>, companies);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, descriptions);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        const QString path = outFile(QStringLiteral("passes.csv"));
        dialogs.enqueue(path);
        QVERIFY(ExportTables::runExport(
            0, nullptr, CurrentReport, selection(currentOnly, withoutCompany, !companies.isEmpty()),
            from.isValid(), from, to, companies, ExportSortByDate, sortFlags(true), QStringLiteral("x")));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenexport der Tabelle 'Abnahmen'"));
        // An empty selection ends with a message only: no dialog is shown and no file is written.
        if (descriptions.isEmpty()) {
            QCOMPARE(boxes.last().text, QStringLiteral("Die Auswahl enthält keine Datensätze."));
            QCOMPARE(dialogs.count(), 0);
            QVERIFY(!QFile::exists(path));
            return;
        }
        QList<QStringList> lines = parseCsv(readFile(path));
        QVERIFY(!lines.isEmpty());
        // The header line is dropped before the rows are read.
        lines.removeFirst();
        QStringList found;
        for (const QStringList& line : qAsConst(lines))
            found.append(line.value(2));
        found.sort();
        QCOMPARE(found, descriptions);
    }

    // Locked reports point to frozen copies of their companies; a chosen
    // company stands for its copies too.
    void companyFilterTakesFrozenCopies_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QList<int>>("filtered");
        QTest::addColumn<QStringList>("descriptions");
        QTest::newRow("firm in locked and open reports") << QList<int>{MuellerId} << QList<int>{MuellerId, 20}
                                                         << QStringList{"Rohbau abgenommen", "X gesperrt"};
        QTest::newRow("firm only in a locked report")
            << QList<int>{5} << QList<int>{5, 21} << QStringList{"Y gesperrt"};
        QTest::newRow("person, copies of another last name left out")
            << QList<int>{SchmidtId} << QList<int>{SchmidtId, 23} << QStringList();
        QTest::newRow("two chosen, chosen ids first")
            << QList<int>{5, MuellerId} << QList<int>{5, MuellerId, 20, 21}
            << QStringList{"Rohbau abgenommen", "X gesperrt", "Y gesperrt"};
    }
    // Adds frozen copies of companies with negative categories and a locked report 3 whose
    // acceptances point to copies 20 and 21. It then checks both the id list from
    // companyIdsWithFrozenCopies and the rows the filtered export takes. Per the data rows, firm 1
    // takes copy 20 despite the outer blanks in its name and type, but not copy 22. Person 3 takes
    // copy 23, which has the same last name, but not 24. Chosen ids come first, in chosen order,
    // then the copies.
    void companyFilterTakesFrozenCopies()
    {
        QFETCH(QList<int>, chosen);
        QFETCH(QList<int>, filtered);
        QFETCH(QStringList, descriptions);
        // The new rows live in a transaction that cleanup rolls back.
        QVERIFY(m_diary->db().transaction());
        const auto company = [](int id, int category, const QString& name, const QString& type,
                                const QString& lastname) {
            // The first name "Anna" is set only for rows that have a last name.
            return QVariantMap{{"id", id},
                               {"category", category},
                               {"company", name},
                               {"type", type},
                               {"firstname", lastname.isEmpty() ? "" : "Anna"},
                               {"lastname", lastname}};
        };
        for (const QVariantMap& row : {company(5, 2, "Ypsilon Bau", "Trockenbau", ""),
                                       company(6, 1, "Planungsbüro", "Architektin", "Schulz"),
                                       company(20, -2, " Müller & Söhne ", "Rohbau ", "Alt"),
                                       company(21, -2, "Ypsilon Bau", "Trockenbau", ""),
                                       company(22, -1, "Müller & Söhne", "Rohbau", "Meier"),
                                       company(23, -1, "Planungsbüro", "Architektin", "Schmidt"),
                                       company(24, -1, "Planungsbüro", "Architektin", "Schulz")})
            QVERIFY(m_diary->insert(QStringLiteral("company"), row));
        QVERIFY(m_diary->insert(
            QStringLiteral("entry"),
            {{"id", 3}, {"number", "0003"}, {"inspection_date", "2025-03-17"}, {"locked", 1}}));
        QVERIFY(m_diary->insert(
            QStringLiteral("entry_progress"),
            {{"type", 3}, {"entry_id", 3}, {"company_id", 20}, {"description", "X gesperrt"}}));
        QVERIFY(m_diary->insert(
            QStringLiteral("entry_progress"),
            {{"type", 3}, {"entry_id", 3}, {"company_id", 21}, {"description", "Y gesperrt"}}));

        QCOMPARE(companyIdsWithFrozenCopies(m_diary->db(), chosen), filtered);

        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        const QString path = outFile(QStringLiteral("locked.csv"));
        dialogs.enqueue(path);
        // Company filter on, both reports, and rows without a company left out.
        QVERIFY(ExportTables::runExport(0, nullptr, CurrentReport, selection(false, false, true), false,
                                        QDate(), QDate(), chosen, ExportSortByDate, sortFlags(true),
                                        QStringLiteral("x")));
        QList<QStringList> lines = parseCsv(readFile(path));
        QStringList found;
        // lines.mid(1) skips the header line.
        for (const QStringList& line : lines.mid(1))
            found.append(line.value(2));
        found.sort();
        QCOMPARE(found, descriptions);
    }

    // Every letter arrives: a file whose text fits Windows-1252 is written in
    // it, any other as UTF-8 after a byte-order mark.
    void lettersOutsideWindows1252_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        // The euro sign, the dashes and „“ all have Windows-1252 codes; each of the other rows
        // holds at least one letter that has none.
        QTest::newRow("umlauts, euro, dashes and quotes")
            << QStringLiteral("Müller & Söhne – „Bau“ 5 € ß") << true;
        QTest::newRow("Turkish, Polish and Czech names")
            << QStringLiteral("Ayşe Öztürk, Łukasz Dvořák") << false;
        QTest::newRow("Cyrillic") << QStringLiteral("Іван Шевченко") << false;
        QTest::newRow("beyond the basic plane") << QStringLiteral("Kran 🏗 Süd") << false;
    }
    // Company 30 and one acceptance of it in the current report carry the test name. The export is
    // filtered to that company and report, so exactly one row comes out.
    void lettersOutsideWindows1252()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        QVERIFY(m_diary->db().transaction());
        QVERIFY(m_diary->insert(QStringLiteral("company"),
                                {{"id", 30}, {"category", 2}, {"company", name}, {"type", "Rohbau"}}));
        QVERIFY(m_diary->insert(QStringLiteral("entry_progress"), {{"type", 3},
                                                                   {"entry_id", CurrentReport},
                                                                   {"company_id", 30},
                                                                   {"description", name + " abgenommen"}}));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        const QString path = outFile(QStringLiteral("names.csv"));
        dialogs.enqueue(path);
        QVERIFY(ExportTables::runExport(0, nullptr, CurrentReport, selection(true, false, true), false,
                                        QDate(), QDate(), {30}, ExportSortByDate, sortFlags(true),
                                        QStringLiteral("x")));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Es wurden 1 Datensätze exportiert."));

        const QByteArray bytes = readFile(path);
        const QByteArray mark("\xef\xbb\xbf");
        // The byte-order mark appears exactly when the text does not fit Windows-1252.
        QCOMPARE(bytes.startsWith(mark), !fits);
        // The file is decoded with the encoding it should have. An invalid byte would show up in
        // invalidChars, and a letter the writer could not encode would show up as '?', which none
        // of the names contains.
        QTextCodec* codec = QTextCodec::codecForName(fits ? "Windows-1252" : "UTF-8");
        QTextCodec::ConverterState state;
        const QByteArray body = fits ? bytes : bytes.mid(mark.size());
        const QString text = codec->toUnicode(body.constData(), body.size(), &state);
        QCOMPARE(state.invalidChars, 0);
        QVERIFY2(!text.contains(QLatin1Char('?')), qPrintable(text));
        QVERIFY(text.startsWith(QStringLiteral("Baubericht;Erfassungsdatum;Beschreibung;Firma;\r\n")));
        // The bytes are those of the encoding, the line ends and layout as ever.
        QCOMPARE(body, codec->fromUnicode(text));

        // parseCsv picks the encoding from the mark on its own, so this checks the cells as a
        // reader would see them: the header plus one row, with the description in column 2 and the
        // formatted firm in column 3.
        const QList<QStringList> lines = parseCsv(bytes);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).value(2), name + QStringLiteral(" abgenommen"));
        QCOMPARE(lines.at(1).value(3), name + QStringLiteral(", (Rohbau)"));
    }

    // Dropping entry_task inside a transaction makes the directives writer's query fail, and
    // cleanup rolls the drop back. The writer must report the failure in a critical box naming its
    // class and method, ask for no file and keep no rows.
    void sqlErrorShowsTheBoxAndAsksForNoFile()
    {
        QVERIFY(m_diary->db().transaction());
        QSqlQuery drop(m_diary->db());
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE entry_task")));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        MXVCDataExport4Directives writer(nullptr, CurrentReport);
        QVERIFY(!writer.writeData2File(selection(false, true, false), false, QDate(), QDate(), {},
                                       ExportSortByDate, sortFlags(true), QStringLiteral("x")));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QVERIFY(boxes.last().text.contains(QStringLiteral("MXVCDataExport4Directives")));
        QVERIFY(boxes.last().text.contains(QStringLiteral("writeData2File")));
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(writer.rows.isEmpty());
    }

    // Cancelling the save dialog of the deficiencies export still returns true, but shows no
    // message and leaves the output folder empty.
    void cancelWritesNothing()
    {
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueueCancel();
        QVERIFY(ExportTables::runExport(2, nullptr, CurrentReport, selection(false, true, false), false,
                                        QDate(), QDate(), {}, ExportSortByDate, sortFlags(true),
                                        QStringLiteral("x")));
        QCOMPARE(dialogs.count(), 1);
        QVERIFY(boxes.isEmpty());
        QVERIFY(QDir(m_out->path()).isEmpty());
    }

    // A symbolic link at the chosen name is replaced by the export; the file
    // it points to stays as it was.
    void linkAtTheNameIsReplaced()
    {
        const QString target = outFile(QStringLiteral("Ziel.csv"));
        const QString path = outFile(QStringLiteral("Abnahmen.csv"));
        const QByteArray old("alte Datei\r\n");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        // The symbolic link at the export path points to the target file.
        QVERIFY(QFile::link(target, path));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path);
        QVERIFY(ExportTables::runExport(0, nullptr, CurrentReport, selection(false, true, false), false,
                                        QDate(), QDate(), {}, ExportSortByDate, sortFlags(true),
                                        QStringLiteral("x")));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Information);
        // The target still holds its old bytes, and the path is now a plain file starting with the
        // header.
        QCOMPARE(readFile(target), old);
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(readFile(path).startsWith("Baubericht;"));
        // Counting hidden files too, exactly two entries remain, the old target and the new
        // export, so no temporary file is left behind.
        QCOMPARE(QDir(m_out->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void unwritableFileIsReported_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("readOnly");
        // With "1m" there is space enough that only the read-only remount makes writing fail; the
        // "4k" file system is filled up below.
        QTest::newRow("read-only folder") << "1m" << true;
        QTest::newRow("full disk") << "4k" << false;
    }
    void unwritableFileIsReported()
    {
        QFETCH(QString, size);
        QFETCH(bool, readOnly);
        // An empty mount point means mounting is not possible here, so the test is skipped.
        const QString where = m_tmpfs.mount(outFile(QStringLiteral("small")), size);
        if (where.isEmpty())
            QSKIP("this machine does not allow mounting a file system");
        const QString path = where + QStringLiteral("/Abnahmen.csv");
        // An existing file at the path must keep its content when the export fails.
        const QByteArray old("alte Datei\r\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        if (readOnly) {
            QVERIFY(TmpfsMounts::remount(where, true));
        } else {
            // Fill the rest of the file system.
            QFile filler(where + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(512, 'x');
            // Writes 512-byte blocks until a write or a flush falls short, that is, until the file
            // system is full.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        // Enough rows that the export cannot fit into what is left.
        QVERIFY(m_diary->db().transaction());
        // Adds 200 acceptances in the first report with firm 1, each with a 40-letter description
        // cycling from a to z (i = 27 gives 40 'b'), so the export needs far more room than is
        // left.
        for (int i = 0; i < 200; ++i)
            QVERIFY(m_diary->insert(QStringLiteral("entry_progress"),
                                    {{"type", 3},
                                     {"entry_id", FirstReport},
                                     {"company_id", MuellerId},
                                     {"description", QString(40, QLatin1Char('a' + i % 26))}}));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path);
        // The export returns false and shows exactly one warning that names the path.
        QVERIFY(!ExportTables::runExport(0, nullptr, CurrentReport, selection(false, true, false), false,
                                         QDate(), QDate(), {}, ExportSortByDate, sortFlags(true),
                                         QStringLiteral("x")));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(path));
        // The old content is still there, so a failed export leaves an existing file as it was.
        QCOMPARE(readFile(path), old);
    }
};

RVZ_TEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
