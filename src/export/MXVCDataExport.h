#pragma once

#include "export/ExportTypes.h"

#include <QBitArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QSqlQuery;

// The frame of every CSV table export: reads the rows of one report section
// (rows with a company, then optionally those without one), sorts them, asks
// for the file and writes them as ";"-separated text (Windows-1252, or UTF-8
// with a byte-order mark when a letter is outside it). A writer
// class describes its table with an ExportTable and hands it to exportTable.
class MXVCDataExport : public QObject
{
    Q_OBJECT

public:
    // How one cell of a row is taken from the result row.
    enum CellForm
    {
        CellText,           // trimmed text, NULL empty
        CellReportNumber,   // the report number as stored (trimmed in the pass without a company when asked)
        CellDate,           // short date of the default locale
        CellTime,           // "hh:mm", empty for midnight or no time
        CellMinutes,        // "h:mm"
        CellQuantity,       // the quantity rule of the materials
        CellCount,          // a whole number, 0 when missing
        CellCompanyFormat1, // company display of output format 1
        CellCompanyFormat2  // company display of output format 2
    };
    struct Cell
    {
        CellForm form;
        QString column; // result column name; unused for the company cells
    };

    // A table's member row: what a writer puts into the frame.
    struct ExportTable
    {
        QString className; // for the SQL error box
        QString messageTitle;
        QString firstStatement;  // rows joined to their report and an existing company
        QString secondStatement; // rows whose company is NULL or gone
        QString sectionTable;    // names the current-report and company clauses
        QVector<Cell> cells;     // storage order
        QVector<int> writtenOrder;
        QStringList titles; // in written order
        bool trimNumberWithoutCompany = true;
    };

    // Each writer sets the columns the comparators read; removalDateColumn only
    // by the writers that have one.
    static int dateColumn;
    static int removalDateColumn;
    static int companyColumn;

    // A row's sort keys, computed once per row.
    struct SortKey
    {
        QDate date;
        QDate removalDate;
        QString company; // lower case
    };
    static bool lessByDateAsc(const SortKey& a, const SortKey& b);
    static bool lessByDateDesc(const SortKey& a, const SortKey& b);
    static bool lessByRemovalDateAsc(const SortKey& a, const SortKey& b);
    static bool lessByRemovalDateDesc(const SortKey& a, const SortKey& b);
    static bool lessByCompanyAsc(const SortKey& a, const SortKey& b);
    static bool lessByCompanyDesc(const SortKey& a, const SortKey& b);

    static QString quoteCsvField(const QString& field, const QString& separator);
    static QString timeFieldText(const QString& time);

    // Sorts rows in place by the criterion; flag ExportSortAscending of sortFlags
    // gives the direction. Another criterion leaves the order read.
    void sortRows(int criterion, const QBitArray& sortFlags);

    // The statement of one pass with the date, current-report and (first pass
    // only) company clauses appended; companyIds are those to filter on.
    static QString passStatement(const ExportTable& table, bool withCompany, const ExportSelection& selection,
                                 bool dateFilterOn, const QList<int>& companyIds);

    QVector<QStringList> rows;

protected:
    MXVCDataExport(QObject* parent, int currentEntryId);

    // The whole export of one table; false after an SQL error or a file that
    // could not be written, true otherwise (written, nothing to write, cancelled).
    bool exportTable(const ExportTable& table, const ExportSelection& selection, bool dateFilterOn,
                     QDate fromDate, QDate toDate, const QList<int>& companyIds, int sortCriterion,
                     const QBitArray& sortFlags, const QString& defaultFileName);

    int currentEntryId;

    // "company.type, …, company.email": the company columns every first statement selects.
    static QString companySelectColumns();
    // The condition of a second statement: the row's company is NULL or no longer exists.
    static QString withoutCompanyCondition(const QString& sectionTable);

private:
    bool readPass(const ExportTable& table, bool withCompany, const ExportSelection& selection,
                  bool dateFilterOn, const QDate& fromDate, const QDate& toDate,
                  const QList<int>& companyIds);
    bool writeFile(const ExportTable& table, const QString& fileName);
    QWidget* messageParent() const;
};

// The shape of every table writer: writeData2File runs the frame with the
// writer's table(); the constructor sets the columns the comparators read
// (the removal date only for the writers that have one, -1 leaves it).
template <class Writer> class MXVCDataExportTable : public MXVCDataExport
{
public:
    bool writeData2File(const ExportSelection& selection, bool dateFilterOn, const QDate& fromDate,
                        const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
                        const QBitArray& sortFlags, const QString& defaultFileName)
    {
        return exportTable(Writer::table(), selection, dateFilterOn, fromDate, toDate, companyIds,
                           sortCriterion, sortFlags, defaultFileName);
    }

protected:
    MXVCDataExportTable(QObject* parent, int currentEntryId, int date, int company, int removalDate = -1)
        : MXVCDataExport(parent, currentEntryId)
    {
        dateColumn = date;
        companyColumn = company;
        if (removalDate >= 0)
            removalDateColumn = removalDate;
    }
};
