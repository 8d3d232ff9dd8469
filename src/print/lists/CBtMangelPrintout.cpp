/*
 * Reads the deficiency list's rows and then the photos that go with them. read_data runs up to
 * three queries that share one set of date and entry filters from makeFilters. The first query
 * reads deficiencies whose company exists. When flag bit 1 is set, it also reads each entry's
 * free-text deficiencies and the deficiencies without a company. Every row has eight cells: text,
 * company, recorded-on text, deadline text, recorded ISO date, deadline ISO date, id and photo
 * count. addImagesInfo2Album later walks these rows by index, keying related photos by row and
 * filing unrelated photos under key 2.
 */
#include "print/lists/CBtMangelPrintout.h"

#include "common/SqlErrorBox.h"
#include "document/CompanyFilter.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "print/CBtTexts.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kClassName = QStringLiteral("CBtMangelPrintout");

// A flag array shorter than i+1 reads as unset, so testBit is never called out of range.
bool bit(const QBitArray& flags, int i)
{
    return flags.size() > i && flags.testBit(i);
}

// The date, report and company conditions in this order, and their values.
struct Filters
{
    bool dateFilter = false;
    QDate from;
    QDate to;
    bool currentOnly = false;
    int entryId = 0;

    // Appends the clauses in a fixed order, and bind must fill exactly the placeholders added
    // here. Example: with dateFilter and currentOnly set, report column "id" and no company
    // clause, it yields " AND entry.inspection_date BETWEEN :fromDate AND :toDate AND id=:id".
    QString apply(const QString& reportColumn, const QString& companyClause) const
    {
        QString text;
        if (dateFilter)
            text += QStringLiteral(" AND entry.inspection_date BETWEEN :fromDate AND :toDate");
        if (currentOnly)
            text += QStringLiteral(" AND ") + reportColumn + QStringLiteral("=:id");
        return text + companyClause;
    }
    // Uses the same two conditions as apply, so a placeholder is only bound when apply has put it
    // into the statement; dates go in as ISO text.
    void bind(QSqlQuery& query) const
    {
        if (dateFilter) {
            query.bindValue(QStringLiteral(":fromDate"), from.toString(Qt::ISODate));
            query.bindValue(QStringLiteral(":toDate"), to.toString(Qt::ISODate));
        }
        if (currentOnly)
            query.bindValue(QStringLiteral(":id"), entryId);
    }
};

// A range given later-first is swapped so that BETWEEN still matches; flag bit 0 restricts every
// query to the entry with entryId.
Filters makeFilters(const QBitArray& flags, bool dateFilter, QDate from, QDate to, int entryId)
{
    Filters f;
    f.dateFilter = dateFilter;
    f.from = from;
    f.to = to;
    if (dateFilter && to < from)
        std::swap(f.from, f.to);
    f.currentOnly = bit(flags, 0);
    f.entryId = entryId;
    return f;
}

// Binds only after a successful prepare; on any failure the caller learns the cause through
// failed, which reads the query's last error.
bool run(QSqlQuery& query, const QString& statement, const Filters& filters)
{
    if (!query.prepare(statement))
        return false;
    filters.bind(query);
    return query.exec();
}

// Passes every query result to showSqlError, and returns true only when the last error is not
// NoError, so an empty result is not a failure.
bool failed(const QSqlQuery& query, const char* function, int line)
{
    showSqlError(query.lastError(), kClassName, QLatin1String(function), line);
    return query.lastError().type() != QSqlError::NoError;
}

// Shared by both entry_progress queries; deficiencyRow reads these columns by name, so renaming
// one here breaks the row.
const char* const kDeficiencyColumns =
    "entry_progress.description, entry_progress.roomname, entry_progress.roombook_number, entry_progress.id, "
    "entry_progress.image_cnt, entry.inspection_date";
} // namespace

// The column numbers point into the eight-cell rows built by deficiencyRow: 1 company, 4 and 5 the
// ISO dates, 6 the deficiency id, 7 the photo count.
CBtMangelPrintout::CBtMangelPrintout(QObject* parent, int currentEntryId)
    : CBtProgressPrintout(parent, currentEntryId, CBtTexts::text(14))
{
    sortDateColumn = 4;
    sortSecondDateColumn = 5;
    sortTextColumn = 1;
    photoIdColumn = 6;
    photoCountColumn = 7;
    columnCount = 8;
}

QString CBtMangelPrintout::removalDeadlineText(const QString& isoDate) const
{
    return prefixedDate(tr("Beseitigung bis: "), isoDate);
}

// Example: room "Bad", number "12", description "Riss", images as annex and 3 photos give "Bad
// (12)", a newline, "Riss", a newline and text 83 with "3". Without a room the number stands alone
// without brackets, and exactly one photo uses text 82 without a count.
QString CBtMangelPrintout::deficiencyText(const QString& room, const QString& number,
                                          const QString& description, bool imagesAsAnnex, int photoCount)
{
    QString text = room;
    if (!number.isEmpty())
        text += text.isEmpty() ? number : QStringLiteral(" (") + number + QLatin1Char(')');
    if (!text.isEmpty() && !description.isEmpty())
        text += QLatin1Char('\n');
    text += description;
    if (imagesAsAnnex && photoCount > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += photoCount == 1 ? CBtTexts::text(82) : printText(83, QString::number(photoCount));
    }
    return text;
}

// The "date" column is entry_progress.date, the removal deadline. The company cell stays empty
// when withCompany is false, because the companyless query selects no company columns.
QStringList CBtMangelPrintout::deficiencyRow(const QSqlQuery& query, bool withCompany,
                                             bool imagesAsAnnex) const
{
    const int photoCount = query.value(QStringLiteral("image_cnt")).toInt();
    const QString recorded = isoDateText(query.value(QStringLiteral("inspection_date")));
    const QString deadline = isoDateText(query.value(QStringLiteral("date")));
    return {deficiencyText(fieldText(query, "roomname"), fieldText(query, "roombook_number"),
                           fieldText(query, "description"), imagesAsAnnex, photoCount),
            withCompany ? companyDisplayName1(companyMap(query), true) : QString(),
            recordedOnText(recorded),
            removalDeadlineText(deadline),
            recorded,
            deadline,
            QString::number(query.value(QStringLiteral("id")).toInt()),
            QString::number(photoCount)};
}

// Appends to rows without clearing them, and returns false when there is no open database. Flag
// bit 2 adds a company condition, with the ids widened by companyIdsWithFrozenCopies; without bit
// 2 there is no company condition at all.
bool CBtMangelPrintout::read_data(const QBitArray& filterFlags, bool dateFilter, QDate fromDate, QDate toDate,
                                  const QList<int>& companyIds, bool imagesAsAnnex)
{
    QSqlDatabase* db = MXVDocument::getDatabase();
    if (!db || !db->isOpen())
        return false;
    const Filters filters = makeFilters(filterFlags, dateFilter, fromDate, toDate, currentEntryId);
    bool ok = true;
    const QList<int> filterIds =
        bit(filterFlags, 2) ? companyIdsWithFrozenCopies(*db, companyIds, &ok) : companyIds;
    if (!ok)
        return false;
    QSqlQuery query(*db);

    const QString withCompany =
        QStringLiteral("SELECT ") + QLatin1String(kDeficiencyColumns) + QStringLiteral(", ") +
        companyColumns() +
        QStringLiteral(", entry_progress.date FROM entry_progress,entry,company ON "
                       "entry.id=entry_progress.entry_id AND company.id = entry_progress.company_id WHERE "
                       "entry_progress.type=4 AND LENGTH(TRIM(entry_progress.description))>0") +
        filters.apply(QStringLiteral("entry_progress.entry_id"),
                      bit(filterFlags, 2) ? companyFilterClause(QStringLiteral("entry_progress"), filterIds)
                                          : QString());
    // A failed prepare or exec leaves rows unchanged; the next line then reports the error and
    // stops.
    if (run(query, withCompany, filters)) {
        while (query.next())
            rows.append(deficiencyRow(query, true, imagesAsAnnex));
    }
    if (failed(query, "read_data", 150))
        return false;
    // Bit 1 gates both the free-text query and the companyless query, so without it only
    // deficiencies with an existing company are listed.
    if (!bit(filterFlags, 1))
        return true;

    // Reads the entry table itself, so the report condition compares entry.id, and no company
    // clause applies.
    const QString freeText = QStringLiteral("SELECT inspection_date,deficiencies FROM entry WHERE "
                                            "LENGTH(TRIM(deficiencies))>0") +
                             filters.apply(QStringLiteral("id"), QString());
    if (run(query, freeText, filters)) {
        while (query.next()) {
            const QString recorded = isoDateText(query.value(QStringLiteral("inspection_date")));
            // The id -1 and photo count 0 make addImagesInfo2Album skip this row, because it only
            // looks up photos when cell 7 is above 0.
            rows.append({fieldText(query, "deficiencies"), QString(), recordedOnText(recorded), QString(),
                         recorded, QString(), QStringLiteral("-1"), QStringLiteral("0")});
        }
    }
    if (failed(query, "read_data", 210))
        return false;

    // Takes deficiencies whose company_id is null or names a company that no longer exists, which
    // the inner join of the first query drops.
    const QString withoutCompany =
        QStringLiteral("SELECT ") + QLatin1String(kDeficiencyColumns) +
        QStringLiteral(", entry_progress.date FROM entry_progress,entry ON entry.id=entry_progress.entry_id "
                       "WHERE entry_progress.type=4 AND (entry_progress.company_id IS NULL OR NOT EXISTS "
                       "(SELECT * FROM company where company.id=entry_progress.company_id)) AND "
                       "LENGTH(TRIM(entry_progress.description))>0") +
        filters.apply(QStringLiteral("entry_progress.entry_id"), QString());
    if (run(query, withoutCompany, filters)) {
        while (query.next())
            rows.append(deficiencyRow(query, false, imagesAsAnnex));
    }
    return !failed(query, "read_data", 265);
}

void CBtMangelPrintout::addImagesInfo2Album(const QBitArray& filterFlags, bool dateFilter, QDate fromDate,
                                            QDate toDate, const QList<int>& companyIds, bool relatedImages,
                                            bool unrelatedImages)
{
    // The photos are keyed by the row's index i, so they stay tied to whatever row order exists at
    // this call.
    if (relatedImages) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).value(7).toInt() > 0)
                addRelatedImagesInfo2Album(rows.at(i).value(6).toInt(), i);
        }
    }
    if (unrelatedImages)
        addUnrelatedImagesInfo2Album(filterFlags, dateFilter, fromDate, toDate, companyIds);
}

namespace {
// Reads by column name, so both photo queries must select id, type, image_width and image_height.
PrintPhoto photoRecord(const QSqlQuery& query)
{
    PrintPhoto photo;
    photo.id = query.value(QStringLiteral("id")).toInt();
    photo.type = query.value(QStringLiteral("type")).toInt();
    photo.width = query.value(QStringLiteral("image_width")).toInt();
    photo.height = query.value(QStringLiteral("image_height")).toInt();
    return photo;
}
} // namespace

// relationId is the deficiency id from cell 6; the photos found are stored under this row's index.
void CBtMangelPrintout::addRelatedImagesInfo2Album(int relationId, int row)
{
    QSqlDatabase* db = MXVDocument::getDatabase();
    if (!db || !db->isOpen())
        return;
    QSqlQuery query(*db);
    query.prepare(
        QStringLiteral("SELECT entry_photo.id, entry_photo.type, image.image_width, image.image_height "
                       "FROM entry_photo,image ON image.id=entry_photo.photo_image_id WHERE "
                       "entry_photo.relation_id=:relationId"));
    query.bindValue(QStringLiteral(":relationId"), relationId);
    QList<PrintPhoto> photos;
    if (query.exec()) {
        while (query.next())
            photos.append(photoRecord(query));
    }
    // On an SQL error the related count is reset to 0, and nothing is stored for this row.
    if (failed(query, "addRelatedImagesInfo2Album", 330)) {
        relatedPhotoCount = 0;
        return;
    }
    if (!photos.isEmpty()) {
        relatedPhotos.insert(row, photos);
        relatedPhotoCount += photos.size();
    }
}

// Collects photos of type 2 that belong to no deficiency, using the same entry, date and company
// filters as read_data.
void CBtMangelPrintout::addUnrelatedImagesInfo2Album(const QBitArray& filterFlags, bool dateFilter,
                                                     QDate fromDate, QDate toDate,
                                                     const QList<int>& companyIds)
{
    QSqlDatabase* db = MXVDocument::getDatabase();
    if (!db || !db->isOpen())
        return;
    const Filters filters = makeFilters(filterFlags, dateFilter, fromDate, toDate, currentEntryId);
    bool ok = true;
    const QList<int> filterIds =
        bit(filterFlags, 2) ? companyIdsWithFrozenCopies(*db, companyIds, &ok) : companyIds;
    if (!ok) {
        unrelatedPhotoCount = 0;
        return;
    }
    QString statement =
        QStringLiteral(
            "SELECT entry_photo.id, entry_photo.type, entry.inspection_date, image.image_width, "
            "image.image_height FROM entry_photo, entry, image ON image.id=entry_photo.photo_image_id "
            "AND entry.id=entry_photo.entry_id WHERE entry_photo.type=2 AND (entry_photo.relation_id "
            "<= 0 OR entry_photo.relation_id IS NULL)") +
        filters.apply(QStringLiteral("entry_photo.entry_id"),
                      bit(filterFlags, 2) ? companyFilterClause(QStringLiteral("entry_photo"), filterIds)
                                          : QString());
    // Without bit 1 the list has no companyless deficiencies, so photos without a company are left
    // out as well.
    if (!bit(filterFlags, 1))
        statement += QStringLiteral(" AND entry_photo.company_id > 0");
    QSqlQuery query(*db);
    QList<PrintPhoto> photos;
    if (run(query, statement, filters)) {
        while (query.next())
            photos.append(photoRecord(query));
    }
    if (failed(query, "addUnrelatedImagesInfo2Album", 380)) {
        unrelatedPhotoCount = 0;
        return;
    }
    if (!photos.isEmpty()) {
        // All unrelated photos go under the single key 2, and the count is replaced rather than
        // added to.
        unrelatedPhotos.insert(2, photos);
        unrelatedPhotoCount = photos.size();
    }
}
