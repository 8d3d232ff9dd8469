#pragma once

#include "DiaryFixture.h"
#include "print/CBtPrintoutReport.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Reports, companies and section rows written into a fixture diary for the
// daily report printout tests. Every report gets an id of its own, so tests
// sharing one diary never see each other's rows.
class ReportFixture
{
public:
    explicit ReportFixture(DiaryFixture& diary) : m_diary(diary) {}

    // A report row; further columns of table entry in values.
    int addReport(const QVariantMap& values = QVariantMap());
    // A company of the trades list; its id.
    int addCompany(const QString& company, const QString& lastname = QString());
    // A section row of the report; false when the insert failed.
    bool addRow(const QString& table, int reportId, const QVariantMap& values);
    void removeCompany(int id);

    DiaryFixture& diary() { return m_diary; }

private:
    int nextId(const QString& table) const;

    DiaryFixture& m_diary;
};

// The texts of a column's cells, the cells of one row joined by "|".
QStringList rowTexts(const ReportColumn& column);
// The texts of one row's cells.
QStringList cellTexts(const QList<PrintTextCell>& cells);

// Company texts in the tests are the company name, and the last name after a
// blank or a line break; no brackets.
void useSimpleCompanyFormats();
