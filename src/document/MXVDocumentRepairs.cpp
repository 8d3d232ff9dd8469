// Repairs after opening: data that diaries of earlier program versions lack and
// the current program takes for granted. Everything goes through the models.
#include "document/MXVDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "document/MXVSchema.h"
#include "document/MXVSqlTableModel.h"
#include "document/NamedConnection.h"
#include "document/SqliteStatement.h"
#include "document/TransactionGuard.h"

#include <QDate>
#include <QDebug>
#include <QPair>
#include <QSet>
#include <QSqlError>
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

// A column as the SQL module would hand it over, taken as a number as the
// models take it (a fraction rounded, text that is no number 0).
int numberAsModelsRead(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, column))).toInt();
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column)).toInt();
    case SQLITE_NULL:
        return 0;
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)))
            .toInt();
    default:
        return QVariant(QString(static_cast<const QChar*>(sqlite3_column_text16(statement, column)),
                                sqlite3_column_bytes16(statement, column) / int(sizeof(QChar))))
            .toInt();
    }
}

// The reports a repair must visit; {-1} (visit all) when the query fails.
QSet<int> entriesNeedingRepair(const QString& sql)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    QSet<int> ids;
    if (!query.exec(sql))
        return {-1};
    while (query.next())
        ids.insert(query.value(0).toInt());
    return ids;
}

} // namespace

void MXVDocument::reselectPhotoModels(const QSet<int>& entryIds)
{
    for (int entryId : entryIds) {
        for (EntrySection section : PhotoSections) {
            MXVSqlTableModel* model = m_entryModels[section].value(entryId);
            if (model && !model->isDirty())
                model->select();
        }
    }
}

void MXVDocument::repairDataAfterOpen(bool photoRelationsAdded)
{
    MXVAllEntryTableModel* entries = m_modelEntryAll;
    if (!entries)
        return;
    int entryCount = 0;
    auto entryId = [&](int row) { return editValue(entries, row, kId).toInt(); };

    // Locked reports of the first file versions have no frozen company copies yet.
    // They are read in the report list's order from its own statement, two
    // columns only: the list itself need not hold every report's texts.
    if (m_fileVersion == QLatin1String("0.1") || m_fileVersion == QLatin1String("0.0")) {
        QList<int> locked;
        QSqlQuery rows(*getDatabase());
        rows.setForwardOnly(true);
        if (rows.exec(QStringLiteral("SELECT id, locked FROM (%1)").arg(entries->query().lastQuery()))) {
            while (rows.next()) {
                if (rows.value(1).toBool())
                    locked.append(rows.value(0).toInt());
            }
        } else {
            qWarning() << "SQL-Error:" << rows.lastError().text();
            entries->fetchAll();
            entryCount = entries->rowCount();
            for (int row = 0; row < entryCount; ++row) {
                if (editValue(entries, row, QStringLiteral("locked")).toBool())
                    locked.append(entryId(row));
            }
        }
        rows.finish();
        if (!locked.isEmpty()) {
            freezeCompaniesOfEntries(locked);
            g_changedByUser = true;
        }
    }

    // Photo positions 1, 2, 3 ... without gaps or doubles, in the order the
    // photo models show them (by pos). Diaries of older versions need this in
    // nearly every report: the positions are computed and written here in one
    // transaction instead of through twenty section models per report, on the
    // connection's own handle, as a statement through the SQL module costs
    // more than its rows.
    QSet<int> touched;
    if (sqlite3* handle = sqliteHandleOf(*getDatabase())) {
        TransactionGuard guard(this);
        SqliteStatement groups(
            handle, "SELECT entry_id, type FROM entry_photo WHERE type BETWEEN 1 AND 5 "
                    "AND entry_id IN (SELECT id FROM entry) GROUP BY entry_id, type "
                    "HAVING COUNT(*) <> COUNT(DISTINCT pos) OR MIN(pos) <> 1 OR MAX(pos) <> COUNT(*) "
                    "OR SUM(typeof(pos) <> 'integer') > 0");
        // The statement of the photo models, so that equal positions come in their order.
        SqliteStatement photos(
            handle, "SELECT id, pos FROM entry_photo WHERE (entry_id = ? AND type = ?) ORDER BY pos ASC");
        SqliteStatement update(handle, "UPDATE entry_photo SET pos = ? WHERE id = ?");
        if (!groups.isValid() || !photos.isValid() || !update.isValid())
            qWarning() << "SQL-Error:" << sqlite3_errmsg(handle);
        QList<QPair<int, qint64>> renumbered; // new position, id of a row whose position changes
        int step = SQLITE_ERROR;
        while ((step = groups.step()) == SQLITE_ROW) {
            const int id = numberAsModelsRead(groups.handle(), 0);
            renumbered.clear();
            int read = SQLITE_ERROR;
            photos.bind({id, numberAsModelsRead(groups.handle(), 1)});
            for (int r = 0; (read = photos.step()) == SQLITE_ROW; ++r) {
                if (numberAsModelsRead(photos.handle(), 1) != r + 1)
                    renumbered.append({r + 1, photos.integer64(0)});
            }
            if (read != SQLITE_DONE) {
                qWarning() << "SQL-Error:" << sqlite3_errmsg(handle);
                continue;
            }
            for (const auto& change : qAsConst(renumbered)) {
                if (!update.run({change.first, change.second}))
                    qWarning() << "SQL-Error:" << sqlite3_errmsg(handle);
                touched.insert(id);
            }
        }
        if (step != SQLITE_DONE)
            qWarning() << "SQL-Error:" << sqlite3_errmsg(handle);
        guard.commit();
    }

    // A deficiency photo takes the company of its deficiency in the same
    // report (0 when the deficiency is not there).
    {
        TransactionGuard guard(this);
        QSqlQuery find(*getDatabase());
        find.setForwardOnly(true);
        find.prepare(QStringLiteral(
            "SELECT p.id, p.entry_id, p.relation_id, p.company_id, d.company_id FROM entry_photo p LEFT JOIN "
            "entry_progress d ON d.id = p.relation_id AND d.entry_id = p.entry_id AND d.type = :deficiency "
            "WHERE p.type = 2 AND p.relation_id IS NOT NULL AND p.entry_id IN (SELECT id FROM entry)"));
        find.bindValue(QStringLiteral(":deficiency"), int(MXVSchema::ProgressDeficiency));
        QList<QPair<QVariant, int>> companies; // photo id, new company
        if (!find.exec())
            qWarning() << "SQL-Error:" << find.lastError().text();
        while (find.next()) {
            if (find.value(2).toInt() <= 0)
                continue;
            const int company = find.value(4).toInt();
            if (company != find.value(3).toInt()) {
                companies.append({find.value(0), company});
                touched.insert(find.value(1).toInt());
            }
        }
        find.finish();
        QSqlQuery update(*getDatabase());
        update.prepare(QStringLiteral("UPDATE entry_photo SET company_id = :company WHERE id = :id"));
        for (const auto& change : qAsConst(companies)) {
            update.bindValue(QStringLiteral(":company"), change.second);
            update.bindValue(QStringLiteral(":id"), change.first);
            if (!update.exec())
                qWarning() << "SQL-Error:" << update.lastError().text();
        }
        guard.commit();
    }
    reselectPhotoModels(touched);

    // Earlier versions kept deficiency texts as photo comments.
    if (photoRelationsAdded) {
        // Reports without a commented deficiency photo have nothing to convert.
        const QSet<int> commented =
            entriesNeedingRepair(QStringLiteral("SELECT DISTINCT entry_id FROM entry_photo WHERE type = 2 "
                                                "AND comment IS NOT NULL AND comment <> ''"));
        if (!commented.isEmpty())
            entries->fetchAll();
        entryCount = commented.isEmpty() ? 0 : entries->rowCount();
        for (int row = 0; row < entryCount; ++row) {
            const int id = entryId(row);
            if (!commented.contains(id) && !commented.contains(-1))
                continue;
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

    // Free deficiency text of a report becomes a deficiency row. Reports
    // without any are not read into the report list for it.
    const QSet<int> withText = entriesNeedingRepair(
        QStringLiteral("SELECT id FROM entry WHERE deficiencies IS NOT NULL AND deficiencies <> ''"));
    if (withText.isEmpty())
        return;
    entries->fetchAll();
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
