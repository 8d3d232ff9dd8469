#pragma once

#include "DiaryFixture.h"

#include <QList>
#include <QString>
#include <QStringList>

// The diary the CSV export tests read: two reports (the second current,
// number "0002 " with a trailing blank), the firms "Müller & Söhne" (1) and
// "zeta Strom" (2), the person Anna Schmidt (3), and in every section rows of
// both reports with a firm, with company id 9 that names no company, and
// with none; texts with quotes, ";", a line feed, a lone CR and outer blanks.
namespace CsvExportFixture {

constexpr int FirstReport = 1;
constexpr int CurrentReport = 2;
constexpr int MuellerId = 1;
constexpr int ZetaId = 2;
constexpr int SchmidtId = 3;
constexpr int DeletedCompanyId = 9;

bool fill(QSqlDatabase diary);

// Company formats of the tests: format 1 "company (type)", format 2
// "lastname, company (type)".
void useTestCompanyFormats();

// The cells of a ";"-separated file read with the quoting rules of the
// writers, as UTF-8 after a byte-order mark, else as Windows-1252; the header
// line included.
QList<QStringList> parseCsv(const QByteArray& bytes);

} // namespace CsvExportFixture
