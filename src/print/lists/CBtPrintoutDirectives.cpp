/*
 * Prints two lists, directives and auxiliary services, that share one reading path. taskStatements
 * selects entry_task rows of one type whose description is not blank. taskRow builds four cells
 * per row: description, company, recorded-on text and raw report date. Both constructors apply the
 * same column setup, and each read_data passes its own type and its own object, so the recorded-on
 * text comes from the list being printed.
 */
#include "print/lists/CBtPrintoutDirectives.h"

#include "document/CompanyFormat.h"
#include "print/CBtTexts.h"

#include <QSqlQuery>

namespace {
// These are the values compared with entry_task.type in the selection condition.
enum TaskType
{
    Directive = 1,
    AuxiliaryService = 2
};

// Both lists read the task rows of one type.
CBtTablePrintout::ListStatements taskStatements(TaskType type, int withoutCompanyLine)
{
    // TRIM inside LENGTH also drops descriptions made only of spaces, not just empty ones.
    return CBtTablePrintout::listStatements(
        QStringLiteral("entry_task"), {QStringLiteral("description")},
        QStringLiteral("entry_task.type=%1 AND LENGTH(TRIM(entry_task.description))>0").arg(int(type)), 117,
        withoutCompanyLine);
}

// A template, so the builder calls the recordedOnText of the concrete list type. It holds the raw
// pointer, so it may only be used while that list exists.
template <typename List> CBtTablePrintout::RowBuilder taskRow(const List* list)
{
    return [list](const QSqlQuery& query, bool withCompany) {
        const QString date = CBtTablePrintout::fieldText(query, "inspection_date");
        const QString company =
            withCompany ? companyDisplayName2(CBtTablePrintout::companyMap(query), false) : QString();
        // The company cell is kept even when it is empty, so every row has the four cells
        // columnCount expects.
        return QStringList{CBtTablePrintout::fieldText(query, "description"), company,
                           list->recordedOnText(date), date};
    };
}

void setupTaskList(CBtTablePrintout* list)
{
    // columnCount is set on the given list. The sort columns are written through the class name,
    // so they belong to the class rather than to this list, and each constructor that sets them
    // overwrites the earlier value. Counting from 0, cell 3 is the raw date and cell 1 the
    // company.
    list->columnCount = 4;
    CBtTablePrintout::sortDateColumn = 3;
    CBtTablePrintout::sortTextColumn = 1;
}
} // namespace

CBtPrintoutDirectives::CBtPrintoutDirectives(QObject* parent, int currentEntryId)
    : CBtTablePrintout(parent, currentEntryId, CBtTexts::text(18))
{
    setupTaskList(this);
}

bool CBtPrintoutDirectives::read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                      QDate toDate, const QList<int>& companyIds)
{
    return readListRows(taskStatements(Directive, 178), filterFlags, dateFilter, fromDate, toDate, companyIds,
                        taskRow(this));
}

QString CBtPrintoutDirectives::recordedOnText(const QString& isoDate) const
{
    return prefixedDate(tr("Erfasst am: "), isoDate);
}

CBtPrintoutAuxiliaryServices::CBtPrintoutAuxiliaryServices(QObject* parent, int currentEntryId)
    : CBtTablePrintout(parent, currentEntryId, CBtTexts::text(19))
{
    setupTaskList(this);
}

bool CBtPrintoutAuxiliaryServices::read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                             QDate toDate, const QList<int>& companyIds)
{
    return readListRows(taskStatements(AuxiliaryService, 177), filterFlags, dateFilter, fromDate, toDate,
                        companyIds, taskRow(this));
}

QString CBtPrintoutAuxiliaryServices::recordedOnText(const QString& isoDate) const
{
    return prefixedDate(tr("Erfasst am: "), isoDate);
}
