// Frozen company copies: a locked report keeps the companies and persons it
// names as they were when it was locked, in copies of negated category.
#include "document/MXVDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QSqlRecord>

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
