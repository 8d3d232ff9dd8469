// Measures the address import: 5,000 address records appended to the trades
// list of a diary holding 1,000 companies, through the import core and the
// document's list models. Baseline measured in the same run: the same rows
// written with one prepared INSERT in one transaction into the same kind of
// diary. Also prints how long the per-record step takes to fill its table
// with 5,000 records.
//
// Run: build/bench/bench_companyimport [records]
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "DiaryFixture.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/CompanyImport.h"
#include "masterdata/MXVCompanyImportSelectRecordsDialog.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <memory>

namespace {

using namespace BenchFigures;

const int ExistingCompanies = 1000;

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
    return {{3, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {10, 5}};
}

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
    counter.exec(QStringLiteral("DELETE FROM id_generator WHERE id_table = 'company'"));
    counter.exec(QStringLiteral("INSERT INTO id_generator (id_table, id_counter) VALUES ('company', %1)")
                     .arg(ExistingCompanies));
    return db.commit();
}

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

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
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
        diary.document()->createModels();
        bool ok = false;
        import = timeMs(
            [&] {
                return CompanyImport::appendAddressRecords(diary.document(), assignment(), records, 0,
                                                           QVector<int>(count, CompanyImport::Trades))
                    .ok;
    },
            &ok);
    if (!ok || diary.count(QStringLiteral("company"), QStringLiteral("category = 2")) !=
                   ExistingCompanies / 2 + count) {
        out << "import failed\n";
        return 1;
    }
    std::unique_ptr<MXVCompanyImportSelectRecordsDialog> dialog;
    fill = timeMs([&] {
        dialog = std::make_unique<MXVCompanyImportSelectRecordsDialog>(diary.document(), assignment(),
                                                                       records, 0, nullptr);
        return true;
    });
    // As a shown dialog would: its pending events run before it goes.
    QCoreApplication::processEvents();
    dialog.reset();
}

out << QStringLiteral("records: %1 into a diary of %2 companies\n").arg(count).arg(ExistingCompanies);
out << QStringLiteral("baseline (one prepared INSERT, one transaction): %1 ms\n").arg(baseline, 0, 'f', 1);
out << QStringLiteral("import through the core and the models:          %1 ms\n").arg(import, 0, 'f', 1);
out << QStringLiteral("ratio: %1 (target: within 5)\n").arg(import / qMax(0.001, baseline), 0, 'f', 2);
out << QStringLiteral("per-record step filled with %1 records:        %2 ms\n")
           .arg(count)
           .arg(fill, 0, 'f', 1);
return 0;
}
