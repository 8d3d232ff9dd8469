// Frozen company copies: a locked report keeps the companies and persons it
// names as they were when it was locked, in copies of negated category.
#include "document/MXVDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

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

    // The sections naming companies, each read by one prepared statement.
    struct Section
    {
        QString table;
        QSqlQuery read;
        QSqlQuery remap;
    };
    std::vector<Section> sections;
    for (EntrySection section : kCompanySections) {
        const SectionRows rows = sectionRows(section);
        if (!rows.namesCompany)
            continue;
        Section s{rows.table, QSqlQuery(db), QSqlQuery(db)};
        s.read.setForwardOnly(true);
        const QString table = db.driver()->escapeIdentifier(rows.table, QSqlDriver::TableName);
        QString sql = QStringLiteral("SELECT id, company_id FROM %1 WHERE entry_id = :entry").arg(table);
        if (rows.rowType != 0)
            sql += QStringLiteral(" AND type = %1").arg(rows.rowType);
        if (!s.read.prepare(sql) ||
            !s.remap.prepare(QStringLiteral("UPDATE %1 SET company_id = :company WHERE id = :id").arg(table)))
            return failed(s.read.lastError().isValid() ? s.read : s.remap);
        sections.push_back(std::move(s));
    }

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

    // Per report: the rows naming an original, and which originals it copies
    // in the order of the lists (list 2 first).
    struct NamingRow
    {
        int section;
        QVariant id;
        int company;
    };
    struct Plan
    {
        QVector<NamingRow> rows;
        QVector<int> copies; // company ids
    };
    QVector<Plan> plans;
    plans.reserve(entryIds.size());
    int copyCount = 0;
    bool namesCompanies = false;
    for (int entryId : entryIds) {
        Plan plan;
        QSet<int> named;
        for (int i = 0; i < int(sections.size()); ++i) {
            QSqlQuery& read = sections[size_t(i)].read;
            read.bindValue(QStringLiteral(":entry"), entryId);
            if (!read.exec())
                return failed(read);
            while (read.next()) {
                const int company = read.value(1).toInt();
                if (company < 1)
                    continue;
                namesCompanies = true;
                if (originals.contains(company)) {
                    plan.rows.append({i, read.value(0), company});
                    named.insert(company);
                }
            }
            read.finish();
        }
        plan.copies = QVector<int>(named.cbegin(), named.cend());
        std::sort(plan.copies.begin(), plan.copies.end(), [&](int a, int b) {
            const QPair<int, int> first = originals.value(a);
            const QPair<int, int> second = originals.value(b);
            return first.first != second.first ? first.first > second.first : first.second < second.second;
        });
        copyCount += plan.copies.size();
        plans.append(std::move(plan));
    }
    if (copyCount == 0) {
        if (namesCompanies)
            m_lockedReportsChanged = true;
        return true;
    }

    TransactionGuard guard(this);
    int nextId = reserveIds(QStringLiteral("company"), copyCount);
    if (isTransactionFailed())
        return false;

    // Every column of the source row but id, category and pos.
    QStringList columns;
    QStringList values;
    const QSqlRecord fields = db.record(QStringLiteral("company"));
    for (int i = 0; i < fields.count(); ++i) {
        const QString name = fields.fieldName(i);
        columns << db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
        if (name == kId || name == kCategory || name == kPos)
            values << QLatin1Char(':') + name;
        else
            values << columns.last();
    }
    QSqlQuery copy(db);
    if (!copy.prepare(QStringLiteral("INSERT INTO company (%1) SELECT %2 FROM company WHERE id = :source")
                          .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))))
        return failed(copy);

    QHash<int, int> copied; // original: copy, for the report at hand
    for (const Plan& plan : qAsConst(plans)) {
        copied.clear();
        for (int company : plan.copies) {
            const int list = originals.value(company).first;
            copy.bindValue(QStringLiteral(":id"), nextId);
            copy.bindValue(QStringLiteral(":category"), -list);
            copy.bindValue(QStringLiteral(":pos"), ++maxPos[list]);
            copy.bindValue(QStringLiteral(":source"), company);
            if (!copy.exec() || copy.numRowsAffected() != 1)
                return failed(copy);
            copied.insert(company, nextId++);
        }
        for (const NamingRow& row : plan.rows) {
            QSqlQuery& remap = sections[size_t(row.section)].remap;
            remap.bindValue(QStringLiteral(":company"), copied.value(row.company));
            remap.bindValue(QStringLiteral(":id"), row.id);
            if (!remap.exec())
                return failed(remap);
        }
    }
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
