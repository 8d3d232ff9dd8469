#pragma once

#include "export/ExportTypes.h"

#include <QBitArray>
#include <QDate>
#include <QList>
#include <QString>

class QObject;

// The thirteen tables of the CSV export, numbered as the export dialog lists them.
namespace ExportTables {

constexpr int Count = 13;

// The list the table's company filter offers.
enum CompanyList
{
    NoCompanyList = 0,
    PersonList = 1,
    CompanyListOnly = 2,
    PersonAndCompanyList = 3
};

// The table's name as the dialog shows it, and its file name; empty outside 0-12.
QString tableName(int table);
QString fileName(int table);
CompanyList companyList(int table);
// Tables 2-4 have a removal or rework date to sort by.
bool hasRemovalDate(int table);

// Constructs the table's writer with the given parent, runs it and destroys it.
// False after an SQL error or a failed write, and for a table outside 0-12.
bool runExport(int table, QObject* parent, int currentEntryId, const ExportSelection& selection,
               bool dateFilterOn, const QDate& fromDate, const QDate& toDate, const QList<int>& companyIds,
               int sortCriterion, const QBitArray& sortFlags, const QString& defaultFileName);

} // namespace ExportTables
