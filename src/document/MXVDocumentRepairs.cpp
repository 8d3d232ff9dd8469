// Repairs after opening: data that diaries of earlier program versions lack and
// the current program takes for granted. Everything goes through the models.
#include "document/MXVDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"

#include <QDate>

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

} // namespace

void MXVDocument::repairDataAfterOpen(bool photoRelationsAdded)
{
    MXVAllEntryTableModel* entries = m_modelEntryAll;
    if (!entries)
        return;
    entries->fetchAll();
    int entryCount = entries->rowCount();
    auto entryId = [&](int row) { return editValue(entries, row, kId).toInt(); };

    // 1. Locked reports of the first file versions have no frozen company copies yet.
    if (m_fileVersion == QLatin1String("0.1") || m_fileVersion == QLatin1String("0.0")) {
        for (int row = 0; row < entryCount; ++row) {
            if (!editValue(entries, row, QStringLiteral("locked")).toBool())
                continue;
            loadEntryModels(entryId(row));
            freezeEntryCompanies(row);
            g_changedByUser = true;
        }
    }

    // 2. Photo positions 1, 2, 3 ... without gaps or doubles.
    static const EntrySection photoSections[] = {SectionPhoto1, SectionPhoto2, SectionPhoto3, SectionPhoto4,
                                                 SectionPhoto5};
    for (int row = 0; row < entryCount; ++row) {
        const int id = entryId(row);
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

    // 3. A deficiency photo takes the company of its deficiency.
    for (int row = 0; row < entryCount; ++row) {
        const int id = entryId(row);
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

    // 4. Earlier versions kept deficiency texts as photo comments.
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
                if (match >= 0) {
                    deficiencyId = editValue(deficiencies, match, kId).toInt();
                    deficiencies->setDataByRow(match, kImageCount,
                                               editValue(deficiencies, match, kImageCount).toInt() + 1);
                } else {
                    deficiencyId = appendDeficiency(deficiencies, id, comment, company, 1);
                }
                photos->setDataByRow(r, kRelationId, deficiencyId);
                photos->setDataByRow(r, kComment, QStringLiteral(""));
                photos->submitAllAndFetch();
                deficiencies->submitAllAndFetch();
            }
        }
    }

    // 5. Free deficiency text of a report becomes a deficiency row.
    entryCount = entries->rowCount();
    for (int row = 0; row < entryCount; ++row) {
        const QString text = editValue(entries, row, kDeficiencies).toString();
        if (text.isEmpty())
            continue;
        const int id = entryId(row);
        MXVSqlTableModel* deficiencies = modelEntryDfcy(id);
        if (!deficiencies)
            continue;
        appendDeficiency(deficiencies, id, text, QVariant(QVariant::Int), 0);
        entries->setDataByRow(row, kDeficiencies, QStringLiteral(""));
        entries->submitAllAndFetch();
        deficiencies->submitAllAndFetch();
    }
}
