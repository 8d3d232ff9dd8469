#pragma once

// Shared by the section readers of the daily report printout only.

#include "print/CBtPrintoutReport.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// The current row of an executed section statement, its columns found by name
// (the names are looked up once per execution, not per row).
class ReportSectionRow
{
public:
    explicit ReportSectionRow(const QSqlQuery& query) : m_query(query)
    {
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            m_index.insert(record.fieldName(i), i);
    }

    QVariant value(const QString& column) const
    {
        const int index = m_index.value(column, -1);
        return index < 0 ? QVariant() : m_query.value(index);
    }
    bool isNull(const QString& column) const { return value(column).isNull(); }
    QString text(const QString& column) const { return value(column).toString().trimmed(); }
    int integer(const QString& column) const { return value(column).toInt(); }
    double real(const QString& column) const { return value(column).toDouble(); }

    // The joined company's columns, the input of the company formatters.
    QMap<QString, QString> companyFields() const;

private:
    const QSqlQuery& m_query;
    QHash<QString, int> m_index;
};

// One section read by two statements: A for the rows whose company exists, B
// for the rows without one (no company id, or the company was deleted).
struct CBtPrintoutReport::JoinedSection
{
    // The cells of every column for one row; company is null for rows of statement B.
    using RowCells =
        std::function<QList<QList<PrintTextCell>>(const ReportSectionRow& row, const QString* company)>;

    QString nameA; // the reader's name in the error box of statement A
    QString nameB;
    QString statementA;
    QString statementB;
    QString reportPlaceholderB = QStringLiteral(":entry_id");
    QVariantMap parameters; // further parameters of both statements
    int companyFormat = 1;  // output format 1 or 2
    bool lineBreak = true;
    RowCells cells;
};

namespace ReportText {
// A cell in the layout's font.
inline PrintTextCell plain(const QString& text)
{
    return PrintTextCell(text);
}
// A cell in its own font.
inline PrintTextCell own(const QString& text, const QFont& font)
{
    return PrintTextCell(text, font, true);
}
// Appends a part, after ", " when the text already holds something.
inline void appendPart(QString& text, const QString& part)
{
    if (!text.isEmpty())
        text += QStringLiteral(", ");
    text += part;
}
} // namespace ReportText
