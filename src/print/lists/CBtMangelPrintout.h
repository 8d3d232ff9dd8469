#pragma once

#include "print/lists/CBtProgressPrintout.h"

// The deficiency list: deficiency text, company, recorded on, removal deadline;
// hidden cells hold the two ISO dates, the deficiency id and its photo count.
// Its photos appear as thumbnails under the rows and in the photo annexes.
class CBtMangelPrintout : public CBtProgressPrintout
{
    Q_OBJECT

public:
    CBtMangelPrintout(QObject* parent, int currentEntryId);

    bool read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                   const QList<int>& companyIds, bool imagesAsAnnex);
    // Runs after sort_data: the photo lists are keyed by the final row index.
    void addImagesInfo2Album(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                             const QList<int>& companyIds, bool relatedImages, bool unrelatedImages);
    void addRelatedImagesInfo2Album(int relationId, int row);
    void addUnrelatedImagesInfo2Album(const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                      QDate toDate, const QList<int>& companyIds);

    QString removalDeadlineText(const QString& isoDate) const;
    // Room, room book number in brackets, description and the photo note.
    static QString deficiencyText(const QString& room, const QString& number, const QString& description,
                                  bool imagesAsAnnex, int photoCount);

private:
    QStringList deficiencyRow(const QSqlQuery& query, bool withCompany, bool imagesAsAnnex) const;
};
