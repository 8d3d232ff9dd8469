// Frozen company copies: a locked report keeps the companies and persons it
// names as they were when it was locked, in copies of negated category.
#include "document/MXVDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVSqlTableModel.h"
#include "document/NamedConnection.h"
#include "document/SqliteStatement.h"
#include "document/TransactionGuard.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

const QString kId = QStringLiteral("id");
const QString kPos = QStringLiteral("pos");
const QString kCategory = QStringLiteral("category");

// The sections that name companies, in the order they are handled (all but time recording).
const MXVDocument::EntrySection kCompanySections[] = {MXVDocument::SectionAttendee,
                                                      MXVDocument::SectionWorkforce,
                                                      MXVDocument::SectionDelay,
                                                      MXVDocument::SectionObstruction,
                                                      MXVDocument::SectionDeficiency,
                                                      MXVDocument::SectionAcceptance,
                                                      MXVDocument::SectionPhoto1,
                                                      MXVDocument::SectionPhoto2,
                                                      MXVDocument::SectionPhoto3,
                                                      MXVDocument::SectionPhoto4,
                                                      MXVDocument::SectionPhoto5,
                                                      MXVDocument::SectionDirective,
                                                      MXVDocument::SectionAuxiliaryService,
                                                      MXVDocument::SectionConstructionMeasure,
                                                      MXVDocument::SectionConstructionMaterial,
                                                      MXVDocument::SectionScheduledDelivery,
                                                      MXVDocument::SectionTelephoneNotice,
                                                      MXVDocument::SectionConcern,
                                                      MXVDocument::SectionEquipment};

} // namespace

bool MXVDocument::setEntryLocked(int row, bool locked)
{
    if (!m_modelEntryAll || row < 0 || row >= m_modelEntryAll->rowCount())
        return false;

    // The copies, the re-pointed rows and the locked report reach the file
    // together or not at all.
    TransactionGuard guard(this);
    if (!freezeEntryCompanies(row))
        return false;
    if (!m_modelEntryAll->setDataByRow(row, QStringLiteral("locked"), locked ? 1 : 0, Qt::EditRole)) {
        m_modelEntryAll->revertRow(row);
        return false;
    }
    updateDraftSuffix(row);
    // A failed submit rolls back and the report list re-reads the file.
    if (!m_modelEntryAll->submitAllAndFetch())
        return false;
    return guard.commit();
}

bool MXVDocument::freezeEntryCompanies(int row)
{
    if (!m_modelEntryAll || row < 0 || row >= m_modelEntryAll->rowCount())
        return false;

    TransactionGuard guard(this);
    QMap<int, int> ids;
    collectEntryCompanyIds(row, ids);
    if (!copyCompaniesToFrozen(ids))
        return false;
    if (!remapEntryCompanyIds(row, ids))
        return false;
    if (!guard.commit())
        return false;
    if (!ids.isEmpty())
        m_lockedReportsChanged = true;
    return true;
}

void MXVDocument::collectEntryCompanyIds(int row, QMap<int, int>& ids)
{
    if (!m_modelEntryAll)
        return;
    const int entryId = m_modelEntryAll->dataByRow(row, kId, Qt::EditRole).toInt();
    for (EntrySection section : kCompanySections)
        modelEntrySection(section, entryId)->collectCompanyIds(ids);
}

bool MXVDocument::copyCompaniesToFrozen(QMap<int, int>& ids)
{
    // List 2 first, then list 1; only the rows the list had before copying.
    for (int list : {2, 1}) {
        MXVSqlTableModel* model = list == 1 ? m_modelCompany1 : m_modelCompany2;
        if (!model)
            return false;
        model->fetchAll();
        QList<int> toCopy;
        for (int r = 0; r < model->rowCount(); ++r) {
            const int id = model->dataByRow(r, kId, Qt::EditRole).toInt();
            const int category = model->dataByRow(r, kCategory, Qt::EditRole).toInt();
            if (ids.contains(id) && category != -list)
                toCopy.append(id);
        }
        // Every copy is submitted and the list re-read: find each source row by its id.
        for (int id : qAsConst(toCopy)) {
            const int newId = copyCompanyRow(model->rowById(id), list);
            if (newId < 0)
                return false;
            ids[id] = newId;
        }
    }
    return true;
}

int MXVDocument::copyCompanyRow(int row, int list)
{
    MXVSqlTableModel* model = list == 1 ? m_modelCompany1 : list == 2 ? m_modelCompany2 : nullptr;
    if (!model || row < 0 || row >= model->rowCount())
        return -1;
    if (model->dataByRow(row, kId, Qt::EditRole).toInt() <= 0)
        return -1;

    // Every column but id and pos; the copy sorts at the end of its list.
    QHash<QString, QVariant> values;
    const QSqlRecord fields = model->record();
    for (int column = 0; column < fields.count(); ++column) {
        const QString name = fields.fieldName(column);
        if (name != kId && name != kPos)
            values.insert(name, model->data(model->index(row, column), Qt::EditRole));
    }
    values.insert(kCategory, -list);
    values.insert(kPos, model->maxPos() + 1);

    const int newRow = model->rowCount();
    if (model->appendRecord(values) < 0) {
        if (model->rowCount() > newRow)
            model->revertRow(newRow);
        return -1;
    }
    const int newId = model->dataByRow(newRow, kId, Qt::EditRole).toInt();
    if (newId <= 0) {
        model->revertRow(newRow);
        return -1;
    }
    // A failed submit fails the transaction, whose rollback re-reads the list.
    if (!model->submitAllAndFetch())
        return -1;
    return newId;
}

bool MXVDocument::remapEntryCompanyIds(int row, const QMap<int, int>& ids)
{
    if (!m_modelEntryAll)
        return false;
    const int entryId = m_modelEntryAll->dataByRow(row, kId, Qt::EditRole).toInt();
    for (EntrySection section : kCompanySections) {
        if (!modelEntrySection(section, entryId)->remapCompanyIds(ids))
            return false;
    }
    return true;
}

bool MXVDocument::freezeCompaniesOfEntries(const QList<int>& entryIds)
{
    if (entryIds.isEmpty())
        return true;
    if (!m_modelCompany1 || !m_modelCompany2)
        return false;
    QSqlDatabase db = *getDatabase();
    auto failed = [](const QSqlQuery& query) {
        qWarning() << "freezing companies:" << query.lastError().text();
        return false;
    };
    sqlite3* handle = sqliteHandleOf(db);
    if (!handle)
        return false;
    auto sqliteFailed = [handle]() {
        qWarning() << "freezing companies:" << sqlite3_errmsg(handle);
        return false;
    };

    // The lists as their models show them: each original's list and place,
    // and the highest position of each list, which every copy raises by one.
    QHash<int, QPair<int, int>> originals; // company id: list, place in the list
    int maxPos[3] = {0, 0, 0};
    for (int list : {2, 1}) {
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        rows.prepare(
            QStringLiteral("SELECT id, category, pos FROM company WHERE category = '%1' OR category = "
                           "'%2' ORDER BY pos ASC")
                .arg(list)
                .arg(-list));
        if (!rows.exec())
            return failed(rows);
        for (int place = 0; rows.next(); ++place) {
            maxPos[list] = qMax(maxPos[list], rows.value(2).toInt());
            const int id = rows.value(0).toInt();
            if (rows.value(1).toInt() != -list && !originals.contains(id))
                originals.insert(id, {list, place});
        }
    }

    // Per report: the originals its rows name, and which it copies in the
    // order of the lists (list 2 first). Each section is read whole in one
    // query: a query per report and section costs more than the rows.
    struct Plan
    {
        QSet<int> named;
        QVector<int> copies; // company ids
    };
    QVector<Plan> plans(entryIds.size());
    QHash<int, int> planOf; // report id: its plan
    planOf.reserve(entryIds.size());
    for (int i = 0; i < entryIds.size(); ++i)
        planOf.insert(entryIds.at(i), i);
    QList<QPair<QString, int>> sectionTables; // of the sections naming companies: table, type of their rows
    bool namesCompanies = false;
    for (EntrySection section : kCompanySections) {
        const SectionRows rows = sectionRows(section);
        if (!rows.namesCompany)
            continue;
        const QString table = db.driver()->escapeIdentifier(rows.table, QSqlDriver::TableName);
        QString sql = QStringLiteral("SELECT entry_id, id, company_id FROM %1").arg(table);
        if (rows.rowType != 0)
            sql += QStringLiteral(" WHERE type = %1").arg(rows.rowType);
        SqliteStatement read(handle, sql.toUtf8());
        sectionTables.append({table, rows.rowType});
        int step = SQLITE_ERROR;
        while ((step = read.step()) == SQLITE_ROW) {
            const auto plan = planOf.constFind(read.integer(0));
            if (plan == planOf.cend())
                continue;
            const int company = read.integer(2);
            if (company < 1)
                continue;
            namesCompanies = true;
            if (originals.contains(company))
                plans[*plan].named.insert(company);
        }
        if (step != SQLITE_DONE)
            return sqliteFailed();
    }
    int copyCount = 0;
    for (Plan& plan : plans) {
        plan.copies = QVector<int>(plan.named.cbegin(), plan.named.cend());
        std::sort(plan.copies.begin(), plan.copies.end(), [&](int a, int b) {
            const QPair<int, int> first = originals.value(a);
            const QPair<int, int> second = originals.value(b);
            return first.first != second.first ? first.first > second.first : first.second < second.second;
        });
        copyCount += plan.copies.size();
    }
    if (copyCount == 0) {
        if (namesCompanies)
            m_lockedReportsChanged = true;
        return true;
    }

    TransactionGuard guard(this);
    const int firstId = reserveIds(QStringLiteral("company"), copyCount);
    if (firstId == 0 || isTransactionFailed())
        return false;

    // Every column of the source row but id, category and pos.
    QStringList columns;
    QStringList values;
    const QSqlRecord fields = db.record(QStringLiteral("company"));
    for (int i = 0; i < fields.count(); ++i) {
        const QString name = fields.fieldName(i);
        columns << db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
        values << (name == kId || name == kCategory || name == kPos ? QStringLiteral("m.")
                                                                    : QStringLiteral("c.")) +
                      columns.last();
    }

    // The copies go to a temporary table first, and from there to the list in
    // one statement: a statement per copy costs more than the copy itself. The
    // copied companies go to a table of their own too, as a statement that
    // reads the table it writes would first collect all its rows aside; its
    // columns take the affinities of the list's, so no value changes on the way.
    // They are dropped after use; while a model is still reading rows of the
    // diary no table can be dropped, and they stay emptied for the next time.
    QSqlQuery query(db);
    auto emptyTemporaries = [&query](bool drop) {
        for (const char* table : {"frozen_company_sources", "frozen_company_copies"}) {
            if (!drop ||
                !query.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(QLatin1String(table))))
                query.exec(QStringLiteral("DELETE FROM temp.%1").arg(QLatin1String(table)));
        }
    };
    if (!query.exec(QStringLiteral(
            "CREATE TEMP TABLE IF NOT EXISTS frozen_company_sources AS SELECT * FROM company WHERE 0")) ||
        !query.exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS temp.frozen_company_sources_id ON frozen_company_sources (id)")) ||
        !query.exec(
            QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS frozen_company_copies (id INTEGER PRIMARY KEY, "
                           "category INTEGER, pos INTEGER, source INTEGER, entry INTEGER)")) ||
        !query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.frozen_company_copies_entry ON "
                                   "frozen_company_copies (entry, source)"))) {
        return failed(query);
    }
    emptyTemporaries(false);
    bool written = true;
    {
        SqliteStatement source(
            handle,
            QStringLiteral("INSERT INTO temp.frozen_company_sources (%1) SELECT %1 FROM company WHERE id = ?")
                .arg(columns.join(QStringLiteral(", ")))
                .toUtf8());
        SqliteStatement copy(handle,
                             "INSERT INTO temp.frozen_company_copies (id, category, pos, source, entry) "
                             "VALUES (?, ?, ?, ?, ?)");
        for (auto it = originals.cbegin(); written && it != originals.cend(); ++it)
            written = source.run({it.key()});
        // The copies report by report, each with its id and position. Ids are
        // counted from the first: the last one may be the diary's last.
        int copied = 0;
        for (int i = 0; written && i < plans.size(); ++i) {
            for (int company : plans.at(i).copies) {
                const int list = originals.value(company).first;
                written =
                    written && copy.run({firstId + copied++, -list, ++maxPos[list], company, entryIds.at(i)});
            }
        }
    }
    // The copies in the order of their ids: the table of copies is the outer loop.
    if (written) {
        SqliteStatement insert(handle,
                               QStringLiteral("INSERT INTO company (%1) SELECT %2 FROM "
                                              "temp.frozen_company_copies AS m CROSS JOIN "
                                              "temp.frozen_company_sources AS c ON c.id = m.source")
                                   .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                                   .toUtf8());
        written = insert.run({}) && sqlite3_changes(handle) == copyCount;
    }
    // The rows naming an original re-pointed to their report's copy of it, a
    // statement per section.
    for (int i = 0; written && i < sectionTables.size(); ++i) {
        QString sql = QStringLiteral("UPDATE %1 AS r SET company_id = m.id FROM temp.frozen_company_copies "
                                     "AS m WHERE m.entry = r.entry_id AND m.source = r.company_id")
                          .arg(sectionTables.at(i).first);
        if (sectionTables.at(i).second != 0)
            sql += QStringLiteral(" AND r.type = %1").arg(sectionTables.at(i).second);
        SqliteStatement update(handle, sql.toUtf8());
        written = update.run({});
    }
    if (!written)
        sqliteFailed();
    emptyTemporaries(true);
    if (!written)
        return false;
    if (!guard.commit())
        return false;
    m_lockedReportsChanged = true;

    // Each list and the open models of the reports read once.
    m_modelCompany1->select();
    m_modelCompany2->select();
    for (int entryId : entryIds) {
        for (MXVSqlTableModel* model : existingEntryModels(entryId)) {
            if (!model->isDirty())
                model->select();
        }
    }
    return true;
}
