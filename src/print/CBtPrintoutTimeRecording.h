#pragma once

#include "print/CBtSummaryPrintout.h"

#include <QBitArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// The site staffing and hour lists of chosen reports: per report a heading with
// the date, persons and man-hours and a table of the staffing rows with their
// time rows and subtotals; on request the man-hours per company at the end.
class CBtPrintoutTimeRecording : public CBtSummaryPrintout
{
    Q_OBJECT

public:
    struct PrintEntry
    {
        int entryId = 0;
        QString dateText;
    };
    struct CompanyHours
    {
        int companyId = 0;
        QString company;
        double hours = 0.0;
        QDate firstDate;
        QDate lastDate;
    };
    // The six columns of one report's staffing table.
    struct StaffingTable
    {
        ReportColumn columns[6];
        int persons = 0;
        double hoursTotal = 0.0;
        bool isBlank() const;
    };

    CBtPrintoutTimeRecording(QObject* parent, int currentEntryId, const QList<int>& entryIds);

    // False when no report matched or the output was not set up.
    bool print(int outputMode, const QBitArray& filterFlags, const QBitArray& sortFlags, bool dateFilter,
               QDate fromDate, QDate toDate, const QList<int>& companyIds, const int* companyListOutput,
               QString pdfFileName, QString pdfDir);

    void getEntries2Print(const QBitArray& filterFlags, const QBitArray& sortFlags, bool dateFilter,
                          QDate fromDate, QDate toDate, QList<PrintEntry>& out);
    QDate getInspectionDate(int entryId);
    // The readers take the company filter's ids as companyFilterIds gives them.
    int getTimeRecordingData(int entryId, ReportColumn& column1, ReportColumn& column2, ReportColumn& column3,
                             ReportColumn& column4, ReportColumn& column5, ReportColumn& column6,
                             const QBitArray& filterFlags, const QList<int>& companyIds, double& hoursTotal);
    // The staffing tables of the reports, in their order, read at once.
    QList<StaffingTable> getTimeRecordingTables(const QList<PrintEntry>& entries,
                                                const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                                QDate toDate, const QList<int>& companyIds);
    void getTimeRecordingCompanyData(const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                     QDate toDate, const QList<int>& companyIds, QList<CompanyHours>& out);

    // The hours with two decimals and "Mannstunden"; empty for 0 or less.
    static QString hoursText(double hours);

    // Column widths of columns 1 to 6 after the width pass.
    int widths[6] = {0, 30, 100, 100, 70, 150};

private:
    class StaffingBuilder;
    // Fills the tables of the reports from the rows of a staffing statement,
    // ordered by report, staffing row and time row.
    void readStaffingRows(QSqlQuery& query, const QBitArray& filterFlags, QHash<int, StaffingTable>& tables);
    void layoutReports(QPainter* painter, const QList<PrintEntry>& entries,
                       const QList<StaffingTable>& tables);
    void drawReportBlock(QPainter* painter, const PrintEntry& entry, const StaffingTable& table);
    void drawStaffingTable(QPainter* painter, const StaffingTable& table);
    void layoutCompanySection(QPainter* painter, const QList<CompanyHours>& lines);
};
