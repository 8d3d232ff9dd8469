// Repairs after opening: data that diaries of earlier program versions lack and
// the current program takes for granted. Everything goes through the models.
#include "document/MXVDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "document/MXVSchema.h"
#include "document/MXVSqlTableModel.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>

namespace {

const QString kId = QStringLiteral("id");
const QString kPos = QStringLiteral("pos");
const QString kCompanyId = QStringLiteral("company_id");
const QString kRelationId = QStringLiteral("relation_id");
const QString kComment = QStringLiteral("comment");
const QString kDescription = QStringLiteral("description");
const QString kImageCount = QStringLiteral("image_cnt");
const QString kDeficiencies = QStringLiteral("deficiencies");

QVariant editValue(const MXVSqlTableModel* model, int row, const QString& field)
{
    return model->dataByRow(row, field, Qt::EditRole);
}

// A deficiency row as the repairs make it; its id, or -1.
int appendDeficiency(MXVSqlTableModel* deficiencies, int entryId, const QString& description,
                     const QVariant& companyId, int imageCount)
{
    QHash<QString, QVariant> values;
    values.insert(QStringLiteral("entry_id"), entryId);
    values.insert(QStringLiteral("type"), 4);
    values.insert(QStringLiteral("roomname"), QStringLiteral(""));
    values.insert(QStringLiteral("roombook_number"), QStringLiteral(""));
    values.insert(kDescription, description);
    values.insert(kCompanyId, companyId);
    values.insert(QStringLiteral("date"), QVariant(QVariant::Date));
    values.insert(kPos, deficiencies->maxPos() + 1);
    values.insert(kImageCount, imageCount);
    const int row = deficiencies->appendRecord(values);
    return row < 0 ? -1 : editValue(deficiencies, row, kId).toInt();
}

// The reports a repair must visit; {-1} (visit all) when the query fails.
QSet<int> entriesNeedingRepair(QSqlQuery& query)
{
    QSet<int> ids;
    if (!query.exec())
        return {-1};
    while (query.next())
        ids.insert(query.value(0).toInt());
    return ids;
}

QSet<int> entriesNeedingRepair(const QString& sql)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(sql);
    return entriesNeedingRepair(query);
}

} // namespace

void MXVDocument::repairDataAfterOpen(bool photoRelationsAdded)
{
    MXVAllEntryTableModel* entries = m_modelEntryAll;
    if (!entries)
        return;
    entries->fetchAll();
    int entryCount = entries->rowCount();
    auto entryId = [&](int row) { return editValue(entries, row, kId).toInt(); };

    // Locked reports of the first file versions have no frozen company copies yet.
    if (m_fileVersion == QLatin1String("0.1") || m_fileVersion == QLatin1String("0.0")) {
        for (int row = 0; row < entryCount; ++row) {
            if (!editValue(entries, row, QStringLiteral("locked")).toBool())
                continue;
            loadEntryModels(entryId(row));
            freezeEntryCompanies(row);
            g_changedByUser = true;
        }
    }

    // Photo positions 1, 2, 3 ... without gaps or doubles. Only reports whose
    // photo rows need it are visited: building the section models of every
    // report of a long diary costs seconds and gigabytes, and the models of
    // the others are built when they are first asked for.
    static const EntrySection photoSections[] = {SectionPhoto1, SectionPhoto2, SectionPhoto3, SectionPhoto4,
                                                 SectionPhoto5};
    const QSet<int> unnumbered = entriesNeedingRepair(QStringLiteral(
        "SELECT DISTINCT entry_id FROM entry_photo WHERE type BETWEEN 1 AND 5 GROUP BY entry_id, type "
        "HAVING COUNT(*) <> COUNT(DISTINCT pos) OR MIN(pos) <> 1 OR MAX(pos) <> COUNT(*)"));
    for (int row = 0; row < entryCount; ++row) {
        const int id = entryId(row);
        if (!unnumbered.contains(id) && !unnumbered.contains(-1))
            continue;
        for (EntrySection section : photoSections) {
            MXVSqlTableModel* photos = modelEntrySection(section, id);
            if (!photos)
                continue;
            photos->fetchAll();
            bool changed = false;
            for (int r = 0; r < photos->rowCount(); ++r) {
                if (editValue(photos, r, kPos).toInt() != r + 1) {
                    photos->setDataByRow(r, kPos, r + 1);
                    changed = true;
                }
            }
            if (changed)
                photos->submitAllAndFetch();
        }
    }

    // A deficiency photo takes the company of its deficiency (0 when the
    // deficiency is not in the report); again only where one differs.
    QSqlQuery find(*getDatabase());
    find.prepare(QStringLiteral(
        "SELECT DISTINCT p.entry_id FROM entry_photo p LEFT JOIN entry_progress d ON d.id = p.relation_id "
        "AND d.entry_id = p.entry_id AND d.type = :deficiency WHERE p.type = 2 AND p.relation_id > 0 "
        "AND CAST(IFNULL(d.company_id, 0) AS INTEGER) <> CAST(IFNULL(p.company_id, 0) AS INTEGER)"));
    find.bindValue(QStringLiteral(":deficiency"), int(MXVSchema::ProgressDeficiency));
    const QSet<int> recompanied = entriesNeedingRepair(find);
    for (int row = 0; row < entryCount; ++row) {
        const int id = entryId(row);
        if (!recompanied.contains(id) && !recompanied.contains(-1))
            continue;
        MXVSqlTableModel* photos = modelEntryPhoto2(id);
        MXVSqlTableModel* deficiencies = modelEntryDfcy(id);
        if (!photos || !deficiencies)
            continue;
        photos->fetchAll();
        bool changed = false;
        for (int r = 0; r < photos->rowCount(); ++r) {
            const int relationId = editValue(photos, r, kRelationId).toInt();
            if (relationId <= 0)
                continue;
            const int company = deficiencies->dataById(relationId, kCompanyId, Qt::EditRole).toInt();
            if (company != editValue(photos, r, kCompanyId).toInt()) {
                photos->setDataByRow(r, kCompanyId, company);
                changed = true;
            }
        }
        if (changed)
            photos->submitAllAndFetch();
    }

    // Earlier versions kept deficiency texts as photo comments.
    if (photoRelationsAdded) {
        entries->fetchAll();
        entryCount = entries->rowCount();
        for (int row = 0; row < entryCount; ++row) {
            const int id = entryId(row);
            MXVSqlTableModel* photos = modelEntryPhoto2(id);
            MXVSqlTableModel* deficiencies = modelEntryDfcy(id);
            if (!photos || !deficiencies)
                continue;
            const int photoCount = photos->rowCount();
            for (int r = 0; r < photoCount; ++r) {
                const QString comment = editValue(photos, r, kComment).toString();
                if (comment.isEmpty())
                    continue;
                const int company = editValue(photos, r, kCompanyId).toInt();
                deficiencies->fetchAll();
                int match = -1;
                for (int d = 0; d < deficiencies->rowCount(); ++d) {
                    if (editValue(deficiencies, d, kDescription).toString() == comment &&
                        editValue(deficiencies, d, kCompanyId).toInt() == company) {
                        match = d;
                        break;
                    }
                }
                int deficiencyId;
                int imageCount = 0;
                if (match >= 0) {
                    deficiencyId = editValue(deficiencies, match, kId).toInt();
                    imageCount = editValue(deficiencies, match, kImageCount).toInt();
                    deficiencies->setDataByRow(match, kImageCount, imageCount + 1);
                } else {
                    deficiencyId = appendDeficiency(deficiencies, id, comment, company, 1);
                }
                // The deficiency first: the comment goes only once its text is
                // safely in a deficiency row, and stays when that fails.
                if (deficiencyId < 0 || !deficiencies->submitAllAndFetch()) {
                    deficiencies->revertAll();
                    continue;
                }
                photos->setDataByRow(r, kRelationId, deficiencyId);
                photos->setDataByRow(r, kComment, QStringLiteral(""));
                if (!photos->submitAllAndFetch()) {
                    photos->revertAll();
                    if (match >= 0) {
                        deficiencies->setDataByRow(match, kImageCount, imageCount);
                        deficiencies->submitAllAndFetch();
                    }
                }
            }
        }
    }

    // Free deficiency text of a report becomes a deficiency row.
    entryCount = entries->rowCount();
    for (int row = 0; row < entryCount; ++row) {
        const QString text = editValue(entries, row, kDeficiencies).toString();
        if (text.isEmpty())
            continue;
        const int id = entryId(row);
        MXVSqlTableModel* deficiencies = modelEntryDfcy(id);
        if (!deficiencies)
            continue;
        // The text leaves the report only once it is in a deficiency row.
        if (appendDeficiency(deficiencies, id, text, QVariant(QVariant::Int), 0) < 0 ||
            !deficiencies->submitAllAndFetch()) {
            deficiencies->revertAll();
            continue;
        }
        entries->setDataByRow(row, kDeficiencies, QStringLiteral(""));
        if (!entries->submitAllAndFetch())
            entries->revertAll();
    }
}
