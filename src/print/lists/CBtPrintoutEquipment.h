#pragma once

#include "print/CBtSummaryPrintout.h"

#include <QBitArray>
#include <QDate>
#include <QList>
#include <QString>

// The use of equipment and machines over chosen reports: one table grouped by
// equipment and company with the sums of each group, the uses without company
// at the end on request, and on request the times per company and equipment.
class CBtPrintoutEquipment : public CBtSummaryPrintout
{
    Q_OBJECT

public:
    struct EquipmentHours
    {
        int companyId = 0;
        QString company;
        QString equipment;
        int operatingMinutes = 0;
        int performanceMinutes = 0;
        QDate firstDate;
        QDate lastDate;
    };

    CBtPrintoutEquipment(QObject* parent, int currentEntryId, const QList<int>& entryIds);

    // False when the output was not set up or no use matched.
    bool print(int outputMode, const QBitArray& filterFlags, const QBitArray& sortFlags, bool dateFilter,
               QDate fromDate, QDate toDate, const QList<int>& companyIds, const int* companyListOutput,
               QString pdfFileName, QString pdfDir);

    bool getEquipmentData(ReportColumn& column1, ReportColumn& column2, ReportColumn& column3,
                          const QBitArray& filterFlags, const QBitArray& sortFlags, bool dateFilter,
                          QDate fromDate, QDate toDate, const QList<int>& companyIds);
    void getEquipmentCompanyData(const QBitArray& filterFlags, const QBitArray& sortFlags, bool dateFilter,
                                 QDate fromDate, QDate toDate, const QList<int>& companyIds,
                                 QList<EquipmentHours>& out);

    // "h:mm" of a number of minutes, "-h:mm" below 0.
    static QString formatMinutes(int minutes);

    int w1 = 0;
    int w2 = 0;
    int w3 = 0;

private:
    // " AND ..." of the chosen reports and the binding that goes with it.
    QString reportCondition(const QBitArray& filterFlags, bool dateFilter) const;
    void bindReportCondition(QSqlQuery& query, const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                             QDate toDate) const;
    QString minutesLine(const QString& caption, int minutes) const;
    void computeColumnWidths(QPainter* painter, const ReportColumn& column1, const ReportColumn& column2);
    void layoutTable(QPainter* painter, const ReportColumn& column1, const ReportColumn& column2,
                     const ReportColumn& column3);
    // The company section's three columns: names, date ranges and times.
    void companyColumns(const QList<EquipmentHours>& lines, ReportColumn& names, ReportColumn& dates,
                        ReportColumn& times) const;
};
