// Measures the address import: 5,000 address records appended to the trades
// list of a diary holding 1,000 companies, through the import core and the
// document's list models. Baseline measured in the same run: the same rows
// written with one prepared INSERT in one transaction into the same kind of
// diary. Also prints how long the per-record step takes to fill its table
// with 5,000 records.
//
// Then the bounds of both imports, each with the time it takes and how far
// the peak resident size rises: another diary of as many companies as the
// import takes (read, shown in its dialog, imported) and of ten times as many
// (refused); an address file of as many records as the import takes, near
// its size bound (read against a plain reading of its bytes, shown in the
// first step); and the files past a bound that once froze the program or ran
// it out of memory (a sparse file of 1 GB, one line of 20 MB, one record of
// 100,000 fields).
//
// Run: build/bench/bench_companyimport [records]
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "DiaryFixture.h"

#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/CompanyImport.h"
#include "masterdata/MXVCompanyImportDialog.h"
#include "masterdata/MXVCompanyImportSelectRecordsDialog.h"
#include "masterdata/MXVCompanyImportZezDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

using namespace BenchFigures;

// Half of these rows are trades and half persons, because fillCompanies gives row i category i % 2
// + 1; the import check in main relies on ExistingCompanies / 2 being the number of category 2
// rows already present.
const int ExistingCompanies = 1000;

// Each record has six fields, in the order company, street, plz, city, telephone, email, which is
// the order plainInsert binds and assignment maps. The plz stays five digits and wraps: i = 0
// gives 10000, i = 89999 gives 99999, i = 90000 gives 10000 again.
QList<QStringList> addressRecords(int count)
{
    QList<QStringList> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records << QStringList{QStringLiteral("Firma %1 GmbH").arg(i),
                               QStringLiteral("Straße %1").arg(i),
                               QStringLiteral("%1").arg(10000 + i % 90000),
                               QStringLiteral("Stadt"),
                               QStringLiteral("0711 %1").arg(i),
                               QStringLiteral("info%1@example.org").arg(i)};
    return records;
}

// The assignment: company, street, plz, city, telephone, email on columns 0 to 5.
QMap<int, int> assignment()
{
    // Each value is a column of a record from addressRecords. The keys are passed unchanged to
    // CompanyImport and to both import dialogs.
    return {{3, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {10, 5}};
}

// All 1,000 rows go in one transaction through a prepared INSERT. Odd ids get category 2 and even
// ids category 1, so there are 500 of each. Any failed insert returns false before the commit.
bool fillCompanies(DiaryFixture& diary)
{
    QSqlDatabase db = diary.db();
    QSqlQuery query(db);
    if (!db.transaction())
        return false;
    query.prepare(
        QStringLiteral("INSERT INTO company (id, category, type, firstname, lastname, company, street, "
                       "plz, city, telephone, telefax, mobile, email, pos) "
                       "VALUES (?, ?, '', '', '', ?, '', '', '', '', '', '', '', ?)"));
    for (int i = 1; i <= ExistingCompanies; ++i) {
        query.addBindValue(i);
        query.addBindValue(i % 2 + 1);
        query.addBindValue(QStringLiteral("Bestand %1").arg(i));
        query.addBindValue(i);
        if (!query.exec())
            return false;
    }
    QSqlQuery counter(db);
    // Deleting and then inserting sets the company counter to ExistingCompanies whether or not a
    // row for it already existed. The results of these two statements are not checked.
    counter.exec(QStringLiteral("DELETE FROM id_generator WHERE id_table = 'company'"));
    counter.exec(QStringLiteral("INSERT INTO id_generator (id_table, id_counter) VALUES ('company', %1)")
                     .arg(ExistingCompanies));
    return db.commit();
}

// This is the baseline. It runs the same kind of insert as fillCompanies, with category fixed at
// 2, ids and pos continuing from 1001, and telefax and mobile left empty. Each record must hold at
// least six fields, because column 0 to 5 are read unchecked.
bool plainInsert(DiaryFixture& diary, const QList<QStringList>& records)
{
    QSqlDatabase db = diary.db();
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("INSERT INTO company (id, category, type, firstname, lastname, company, street, "
                       "plz, city, telephone, telefax, mobile, email, pos) "
                       "VALUES (?, 2, '', '', '', ?, ?, ?, ?, ?, '', '', ?, ?)"));
    int id = ExistingCompanies;
    for (const QStringList& record : records) {
        ++id;
        query.addBindValue(id);
        for (int column = 0; column < 6; ++column)
            query.addBindValue(record.at(column));
        query.addBindValue(id);
        if (!query.exec())
            return false;
    }
    return db.commit();
}

// Another diary whose company table holds count persons and trades, half each.
bool writeOtherDiary(const QString& path, int count)
{
    // The inner block destroys the QSqlDatabase handle and its query before removeDatabase. Qt
    // needs this, since no copy of a connection may still be in use when it is removed.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchother"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        // The chain stops at the first failure. The recursive CTE counts 1 to count, so a single
        // statement writes every row, and each row's category alternates the same way as in
        // fillCompanies.
        ok = ok &&
             query.exec(QStringLiteral(
                 "CREATE TABLE company (id INTEGER PRIMARY KEY, category INTEGER, type TEXT, firstname TEXT, "
                 "lastname TEXT, company TEXT, street TEXT, plz TEXT, city TEXT, telephone TEXT, telefax "
                 "TEXT, "
                 "mobile TEXT, email TEXT, pos INTEGER)")) &&
             query.exec(QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO company SELECT i, i % 2 + 1, 'Gewerk', 'Vorname', 'Nachname ' || i, "
                            "'Firma ' || i || ' GmbH', 'Straße ' || i, '86150', 'Augsburg', '0821 ' || i, "
                            "'0821 9' || i, '0171 ' || i, 'info' || i || '@example.org', i FROM n")
                            .arg(count));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchother"));
    return ok;
}

// Time and peak rise of a piece of work.
struct Run
{
    // ms is wall time, peakKib is how far the peak resident size rose above the resident size
    // before the work, and ok is the work's own result.
    double ms = 0;
    qint64 peakKib = 0;
    bool ok = false;
};

// resetPeak runs before the reading, so the VmHWM taken afterwards reflects only this work. For
// example, with VmRSS at 200,000 KiB before and VmHWM at 261,440 KiB after, peakKib is 61,440.
Run measured(const std::function<bool()>& work)
{
    Run run;
    resetPeak();
    const qint64 before = statusKib("VmRSS");
    run.ms = timeMs(work, &run.ok);
    run.peakKib = statusKib("VmHWM") - before;
    return run;
}

// For example, 12.34 ms with a peakKib of 61,440 prints "12.3 ms, peak +60.0 MiB", and a failed
// run has " (FAILED)" appended.
QString figure(const Run& run)
{
    return QStringLiteral("%1 ms, peak +%2 MiB%3")
        .arg(run.ms, 0, 'f', 1)
        .arg(run.peakKib / 1024.0, 0, 'f', 1)
        .arg(run.ok ? QString() : QStringLiteral(" (FAILED)"));
}

// Answers every message box with its default and counts them.
int g_boxes = 0;
// This is installed as the message box responder in main, so no box waits for input during the
// bound measurements. The total is printed at the end.
QMessageBox::StandardButton countBox(const MXVMessageBox::Request&)
{
    ++g_boxes;
    return QMessageBox::Ok;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    // A missing argument gives 5,000 records. A non-number or a value below 1 is raised to 1, so
    // "abc" gives 1 record.
    const int count = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5000;
    const QList<QStringList> records = addressRecords(count);

    double baseline = 0;
    {
        DiaryFixture diary;
        if (!diary.isValid() || !fillCompanies(diary)) {
            out << "could not prepare the baseline diary\n";
            return 1;
        }
        bool ok = false;
        baseline = timeMs([&] { return plainInsert(diary, records); }, &ok);
        if (!ok) {
            out << "baseline insert failed\n";
            return 1;
        }
    }

    double import = 0;
    double fill = 0;
    {
        DiaryFixture diary;
        if (!diary.isValid() || !fillCompanies(diary)) {
            out << "could not prepare the diary\n";
            return 1;
        }
        // The models are created before the clock starts, so building them is not counted in the
        // import time.
        diary.document()->createModels();
        bool ok = false;
        import = timeMs(
            [&] {
                // Every record is given the Trades choice, one entry per record. The call succeeds
                // only when its result's ok is true.
                return CompanyImport::appendAddressRecords(diary.document(), assignment(), records, 0,
                                                           QVector<int>(count, CompanyImport::Trades))
                    .ok;
    },
            &ok);
    // The check expects imported trades to be stored as category 2. For example, 5,000 records
    // give 500 + 5,000 = 5,500 rows.
    if (!ok || diary.count(QStringLiteral("company"), QStringLiteral("category = 2")) !=
                   ExistingCompanies / 2 + count) {
        out << "import failed\n";
        return 1;
    }
    std::unique_ptr<MXVCompanyImportSelectRecordsDialog> dialog;
    // Only construction is timed. The pending events and the destruction that follow fall outside
    // the figure.
    fill = timeMs([&] {
        dialog = std::make_unique<MXVCompanyImportSelectRecordsDialog>(diary.document(), assignment(),
                                                                       records, 0, nullptr);
        return true;
    });
    // As a shown dialog would: its pending events run before it goes.
    QCoreApplication::processEvents();
    // The dialog is destroyed while its fixture, and with it the document, is still alive.
    dialog.reset();
}

out << QStringLiteral("records: %1 into a diary of %2 companies\n").arg(count).arg(ExistingCompanies);
out << QStringLiteral("baseline (one prepared INSERT, one transaction): %1 ms\n").arg(baseline, 0, 'f', 1);
out << QStringLiteral("import through the core and the models:          %1 ms\n").arg(import, 0, 'f', 1);
// qMax keeps the ratio finite when the baseline rounds to zero milliseconds.
out << QStringLiteral("ratio: %1 (target: within 5)\n").arg(import / qMax(0.001, baseline), 0, 'f', 2);
out << QStringLiteral("per-record step filled with %1 records:        %2 ms\n")
           .arg(count)
           .arg(fill, 0, 'f', 1);
{
    QTemporaryDir folder;
    MXVMessageBox::setResponder(countBox);
    DiaryFixture diary;
    if (!folder.isValid() || !diary.isValid()) {
        out << "could not prepare the bounds\n";
        return 1;
    }
    // This third fixture is not filled with companies, so after the bound import the table holds
    // exactly the imported rows.
    diary.document()->createModels();
    const QString atBound = folder.filePath(QStringLiteral("bound.bb2"));
    const QString pastBound = folder.filePath(QStringLiteral("past.bb2"));
    // One diary is at the bound, to be read and imported, and one is ten times larger, to be
    // refused.
    if (!writeOtherDiary(atBound, CompanyImport::MaxCompanies) ||
        !writeOtherDiary(pastBound, 10 * CompanyImport::MaxCompanies)) {
        out << "could not write the other diaries\n";
        return 1;
    }
    out << QStringLiteral("\nanother diary, %1 companies (the bound):\n").arg(CompanyImport::MaxCompanies);
    {
        MXVCompanyImportZezDialog dialog(diary.document(), nullptr);
        const Run read = measured([&] { return dialog.openImportDatabase(atBound) == 0; });
        out << QStringLiteral("  read and shown in the dialog:        %1\n").arg(figure(read));
        const Run show = measured([&] {
            dialog.show();
            QCoreApplication::processEvents();
            return dialog.isVisible();
        });
        out << QStringLiteral("  dialog shown and laid out:           %1\n").arg(figure(show));
        // The import counts as correct only when the dialog was accepted and the empty diary now
        // holds exactly MaxCompanies companies.
        const Run import = measured([&] {
            dialog.slot_pbImport_clicked();
            return dialog.result() == QDialog::Accepted &&
                   diary.count(QStringLiteral("company")) == CompanyImport::MaxCompanies;
        });
        out << QStringLiteral("  imported:                            %1\n").arg(figure(import));
    }
    out << QStringLiteral("another diary, %1 companies (refused):\n").arg(10 * CompanyImport::MaxCompanies);
    {
        MXVCompanyImportZezDialog dialog(diary.document(), nullptr);
        // A result of -4 is the only one that counts as a successful refusal here. Any other
        // result is printed as FAILED.
        const Run refused = measured([&] { return dialog.openImportDatabase(pastBound) == -4; });
        out << QStringLiteral("  refused:                             %1\n").arg(figure(refused));
    }

    // An address file of as many records as the import takes, near its size bound.
    const QString addresses = folder.filePath(QStringLiteral("bound.csv"));
    {
        QFile file(addresses);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // Every line ends with a semicolon followed by 250 padding bytes, which adds a seventh
        // field. That padding brings the file near the size bound and gives the column count of 7
        // checked after the switch to ";".
        const QByteArray note(250, 'n');
        for (int i = 0; i < CompanyImport::MaxCompanies; ++i)
            file.write(QStringLiteral("Firma %1 GmbH;Straße %1;86150;Augsburg;0821 %1;info%1@example.org;")
                           .arg(i)
                           .toUtf8() +
                       note + "\r\n");
    }
    out << QStringLiteral("\naddress file, %1 records, %2 MiB:\n")
               .arg(CompanyImport::MaxCompanies)
               .arg(QFileInfo(addresses).size() / 1048576.0, 0, 'f', 1);
    // Reading the bytes in one go, with no splitting or decoding, is the floor the line-by-line
    // reading is compared against.
    const Run plain = measured([&] {
        QFile file(addresses);
        return file.open(QIODevice::ReadOnly) && !file.readAll().isEmpty();
    });
    out << QStringLiteral("  baseline (its bytes read whole):     %1\n").arg(figure(plain));
    const Run read = measured([&] {
        return CompanyImport::readAddressFile(addresses, CompanyImport::codecNameForChoice(1),
                                              QLatin1Char(';'))
                   .records.size() == CompanyImport::MaxCompanies;
    });
    out << QStringLiteral("  read and split line by line:         %1 (ratio %2)\n")
               .arg(figure(read))
               .arg(read.ms / qMax(0.001, plain.ms), 0, 'f', 1);
    {
        std::unique_ptr<MXVCompanyImportDialog> dialog;
        const Run shown = measured([&] {
            dialog = std::make_unique<MXVCompanyImportDialog>(diary.document(), addresses, nullptr);
            dialog->show();
            QCoreApplication::processEvents();
            return dialog->records().size() == CompanyImport::MaxCompanies;
        });
        out << QStringLiteral("  first step read and shown:           %1\n").arg(figure(shown));
        const Run split = measured([&] {
            // The slot is called by name through the meta-object, and processEvents then lets the
            // dialog refresh before its column count is checked.
            QMetaObject::invokeMethod(dialog.get(), "slot_rbSemicolon_clicked");
            QCoreApplication::processEvents();
            return dialog->columnCount() == 7;
        });
        out << QStringLiteral("  read again with \";\" and shown:       %1\n").arg(figure(split));
        // The per-record step is built, shown and destroyed inside the measurement, so its
        // teardown is included in the time and the peak.
        const Run records = measured([&] {
            MXVCompanyImportSelectRecordsDialog step(diary.document(), assignment(), dialog->records(), 0,
                                                     nullptr);
            step.show();
            QCoreApplication::processEvents();
            return true;
        });
        out << QStringLiteral("  per-record step filled and shown:    %1\n").arg(figure(records));
    }

    // Files past a bound: each refused before it is held.
    out << "\naddress files past a bound:\n";
    // The file is written and closed in its own block before it is read. If writing fails, a
    // default Run is returned, which prints as 0 ms and FAILED. Success means readAll produced a
    // non-empty refusal, and the file is removed afterwards.
    const auto refusal = [&](const QString& name, const std::function<bool(QFile&)>& write) {
        const QString path = folder.filePath(name);
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || !write(file))
                return Run();
        }
        const Run run = measured([&] {
            return !CompanyImport::readAddressFile(path, CompanyImport::codecNameForChoice(1),
                                                   QLatin1Char(';'))
                        .refusal.isEmpty();
        });
        QFile::remove(path);
        return run;
    };
    out << QStringLiteral("  1 GiB (sparse):                      %1\n")
               .arg(figure(refusal(QStringLiteral("huge.csv"),
                                   [](QFile& file) { return file.resize(qint64(1) << 30); })));
    out << QStringLiteral("  one line of 20 MiB:                  %1\n")
               .arg(figure(refusal(QStringLiteral("line.csv"), [](QFile& file) {
                   // 20 << 20 = 20,971,520 bytes of "x" with no line break make a single line.
                   return file.write(QByteArray(20 << 20, 'x')) == (20 << 20);
               })));
    out << QStringLiteral("  one record of 100,000 fields:        %1\n")
               .arg(figure(refusal(QStringLiteral("fields.csv"), [](QFile& file) {
                   // 100,000 semicolons on one line split into 100,001 empty fields.
                   return file.write(QByteArray(100000, ';')) == 100000;
               })));
    out << QStringLiteral("  message boxes shown (answered):      %1\n").arg(g_boxes);
}
return 0;
}
