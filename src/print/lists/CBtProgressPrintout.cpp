/*
 * Shared code of the progress lists, whose rows have six cells. readProgressRows reads one
 * progress type through readListRows, producing description, company, recorded-on text, deadline
 * text, ISO recording date and ISO deadline. sort_data reorders rows in place by recording date,
 * deadline or company. The sort keys are parsed once per row into SortKey, stable-sorted, and
 * moved back, so rows that compare equal keep their reading order. Subclasses set the column
 * indexes the sort reads.
 */
#include "print/lists/CBtProgressPrintout.h"

#include "document/CompanyFormat.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {
struct SortKey
{
    QDate date;
    QDate deadline;
    QString company;
    QStringList row;
};

// An invalid date ranks below every valid one.
int compareDates(const QDate& a, const QDate& b)
{
    if (a.isValid() != b.isValid())
        return a.isValid() ? 1 : -1;
    if (!a.isValid() || a == b)
        return 0;
    return a < b ? -1 : 1;
}

int compareTexts(const QString& a, const QString& b)
{
    // By UTF-16 code units, without locale collation.
    return a.compare(b, Qt::CaseSensitive) < 0 ? -1 : (a == b ? 0 : 1);
}
} // namespace

QString CBtProgressPrintout::listText(const char* text) const
{
    // Translating in the concrete class's context lets each list carry its own wording for a
    // shared caption.
    return QCoreApplication::translate(metaObject()->className(), text);
}

QString CBtProgressPrintout::recordedOnText(const QString& isoDate) const
{
    return prefixedDate(listText(QT_TRANSLATE_NOOP("CBtMangelPrintout", "Erfasst am: ")), isoDate);
}

QString CBtProgressPrintout::isoDateText(const QVariant& value)
{
    // A NULL column gives an empty cell, and so does any text that does not parse as a date.
    if (value.isNull())
        return QString();
    // Only the first ten characters are parsed, so a value carrying a time after its date still
    // yields the date.
    const QDate date = QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

void CBtProgressPrintout::sort_data(int sortCriterion, const QBitArray& sortFlags)
{
    sortProgressRows(rows, sortCriterion, sortFlags);
}

void CBtProgressPrintout::sortProgressRows(QList<QStringList>& rows, int sortCriterion,
                                           const QBitArray& sortFlags)
{
    // A criterion outside 0 to 2 leaves the rows as read.
    if (sortCriterion < 0 || sortCriterion > 2)
        return;
    // A missing or clear bit 1 means descending.
    const bool ascending = sortFlags.size() > 1 && sortFlags.testBit(1);
    QVector<SortKey> keyed;
    keyed.reserve(rows.size());
    for (const QStringList& row : qAsConst(rows))
        keyed.append({QDate::fromString(row.value(sortDateColumn), Qt::ISODate),
                      QDate::fromString(row.value(sortSecondDateColumn), Qt::ISODate),
                      row.value(sortTextColumn).toLower(), row});

    // For criterion 0, the date decides in the chosen direction and ties go to the company
    // ascending. For criterion 1, a valid deadline always sorts before an invalid one, whichever
    // the direction. For criterion 2, the company decides in the chosen direction and ties go to
    // the date ascending.
    const auto less = [&](const SortKey& a, const SortKey& b) {
        const int company = compareTexts(a.company, b.company);
        const int date = compareDates(a.date, b.date);
        switch (sortCriterion) {
        case 0:
            if (date != 0)
                return ascending ? date < 0 : date > 0;
            return company < 0;
        case 1: {
            if (a.deadline.isValid() != b.deadline.isValid())
                return a.deadline.isValid();
            const int deadline = compareDates(a.deadline, b.deadline);
            if (deadline != 0)
                return ascending ? deadline < 0 : deadline > 0;
            if (date != 0)
                return ascending ? date < 0 : date > 0;
            return company < 0;
        }
        default:
            if (company != 0)
                return ascending ? company < 0 : company > 0;
            return date < 0;
        }
    };
    std::stable_sort(keyed.begin(), keyed.end(), less);
    // The rows are rebuilt from the sorted keys, moving each row's cells rather than copying them
    // back.
    rows.clear();
    for (SortKey& key : keyed)
        rows.append(std::move(key.row));
}

bool CBtProgressPrintout::readProgressRows(int progressType, const char* deadlineCaption,
                                           const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                           QDate toDate, const QList<int>& companyIds)
{
    // Only entries of the given type with a non-blank description are read. The two numbers go to
    // the error reports.
    const ListStatements statements = listStatements(
        QStringLiteral("entry_progress"), {QStringLiteral("description"), QStringLiteral("date")},
        QStringLiteral("entry_progress.type=%1 AND LENGTH(TRIM(entry_progress.description))>0")
            .arg(progressType),
        145, 240);
    const QString deadlinePrefix = listText(deadlineCaption);
    return readListRows(
        statements, filterFlags, dateFilter, fromDate, toDate, companyIds,
        [&](const QSqlQuery& query, bool withCompany) {
            const QString recorded = isoDateText(query.value(QStringLiteral("inspection_date")));
            const QString deadline = isoDateText(query.value(QStringLiteral("date")));
            // The cell order matches the sort columns the subclasses set: the ISO dates are cells
            // 4 and 5. The company uses the display form with the flag set to true.
            return QStringList{fieldText(query, "description"),
                               withCompany ? companyDisplayName1(companyMap(query), true) : QString(),
                               recordedOnText(recorded),
                               prefixedDate(deadlinePrefix, deadline),
                               recorded,
                               deadline};
        });
}
