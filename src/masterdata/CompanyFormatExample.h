#pragma once

#include <QString>
#include <QStringList>

// The examples of the company output format tab: the sample company's texts
// (index = company field number) joined as the current formats choose, with two
// blanks between fields. They show the choice and order of the fields and the
// brackets, not the exact spacing of the program's output.
namespace CompanyFormatExample {

// The twelve translated texts of the sample company, field 0 empty.
QStringList sampleCompany();

// Format 1 (up to three fields, brackets on fields 2 and 3) and format 2 (up to
// four fields, brackets on fields 3 and 4), from the formatting globals.
QString format1(const QStringList& sample);
QString format2(const QStringList& sample);

} // namespace CompanyFormatExample
