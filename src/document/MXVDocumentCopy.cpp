// Copying a report: a new draft takes over the source report's fields and the
// rows of its sections; photos, the dictation and attached documents stay with
// the source.
#include "document/MXVDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QSqlRecord>

namespace {

const QString kId = QStringLiteral("id");
const QString kEntryId = QStringLiteral("entry_id");
const QString kWorkforceId = QStringLiteral("workforce_id");

// Sets every column of the target row but the skipped ones to the source row's value.
bool copyColumns(MXVSqlTableModel* from, int fromRow, MXVSqlTableModel* to, int toRow,
                 const QStringList& skipped)
{
    const QSqlRecord fields = from->record();
    for (int column = 0; column < fields.count(); ++column) {
        if (skipped.contains(fields.fieldName(column)))
            continue;
        const QVariant value = from->data(from->index(fromRow, column), Qt::EditRole);
        if (!to->setData(to->index(toRow, column), value, Qt::EditRole))
            return false;
    }
    return true;
}

} // namespace

void MXVDocument::discardEntryRows(int entryId)
{
    for (MXVSqlTableModel* model : existingEntryModels(entryId))
        model->revertAll();
    if (m_modelEntryAll) {
        const int row = m_modelEntryAll->rowById(entryId);
        if (row >= 0)
            m_modelEntryAll->revertRow(row);
    }
}

int MXVDocument::copyEntry(int row)
{
    MXVAllEntryTableModel* entries = m_modelEntryAll;
    if (!entries)
        return -1;
    entries->fetchAll();
    if (row < 0 || row >= entries->rowCount())
        return -1;
    const int sourceId = entries->dataByRow(row, kId, Qt::EditRole).toInt();

    // Everything of the copy reaches the file together, or nothing does.
    TransactionGuard guard(this);

    bool declined = false;
    int newRow = appendEntryRow(&declined);
    if (newRow < 0) {
        // A refusal or a "No" is no failure: a widening of the numbers stays.
        if (declined)
            guard.commit();
        return -1;
    }
    // The new report's id comes from its own record, never from the largest id:
    // a report may carry a preset id above the counter.
    const int newId = entries->dataByRow(newRow, kId, Qt::EditRole).toInt();
    auto fail = [this, newId]() {
        discardEntryRows(newId);
        return -1; // the guard rolls back what was written
    };

    // The report's fields. A widening may have re-read the report list, so the
    // source is found again by its id.
    const int sourceRow = entries->rowById(sourceId);
    if (sourceRow < 0 ||
        !copyColumns(entries, sourceRow, entries, newRow,
                     {kId, QStringLiteral("number"), QStringLiteral("progress_audio_id"),
                      QStringLiteral("user_id"), QStringLiteral("creation_date"),
                      QStringLiteral("exported_by_app"), QStringLiteral("import_version"),
                      QStringLiteral("locked")}) ||
        !entries->submitAllAndFetch())
        return fail();

    // The sections with rows of their own.
    using Append = int (MXVDocument::*)(int);
    const struct
    {
        EntrySection section;
        Append append;
    } sections[] = {{SectionAttendee, &MXVDocument::appendEntryAttendee},
                    {SectionDelay, &MXVDocument::appendEntryDelay},
                    {SectionObstruction, &MXVDocument::appendEntryObstruction},
                    {SectionDeficiency, &MXVDocument::appendEntryDfcy},
                    {SectionAcceptance, &MXVDocument::appendEntryAcceptance},
                    {SectionDirective, &MXVDocument::appendEntryDirective},
                    {SectionAuxiliaryService, &MXVDocument::appendEntryAuxiliaryservice},
                    {SectionConstructionMeasure, &MXVDocument::appendEntryConstructionmeasure},
                    {SectionConstructionMaterial, &MXVDocument::appendEntryConstructionmaterial},
                    {SectionScheduledDelivery, &MXVDocument::appendEntryScheduleddelivery},
                    {SectionTelephoneNotice, &MXVDocument::appendEntryTelephoneNotice},
                    {SectionConcern, &MXVDocument::appendEntryConcern},
                    {SectionEquipment, &MXVDocument::appendEntryEquipment}};
    // The attached document itself is not copied, so neither is its name.
    const QStringList skipped{kId, kEntryId, QStringLiteral("document")};
    for (const auto& s : sections) {
        MXVSqlTableModel* source = modelEntrySection(s.section, sourceId);
        MXVSqlTableModel* target = modelEntrySection(s.section, newId);
        if (!source || !target)
            return fail();
        source->fetchAll();
        for (int r = 0; r < source->rowCount(); ++r) {
            const int added = (this->*s.append)(newId);
            if (added < 0 || !copyColumns(source, r, target, added, skipped))
                return fail();
        }
        if (!target->submitAllAndFetch())
            return fail();
    }

    // Staffing, with each time record pointed at the copy of its own workforce row.
    MXVSqlTableModel* sourceWorkforce = modelEntryWorkforce(sourceId);
    MXVSqlTableModel* sourceTimes = modelEntryTimeRecording(sourceId);
    MXVSqlTableModel* targetWorkforce = modelEntryWorkforce(newId);
    MXVSqlTableModel* targetTimes = modelEntryTimeRecording(newId);
    if (!sourceWorkforce || !sourceTimes || !targetWorkforce || !targetTimes)
        return fail();
    sourceWorkforce->fetchAll();
    sourceTimes->fetchAll();
    for (int r = 0; r < sourceWorkforce->rowCount(); ++r) {
        const int added = appendEntryWorkforce(newId);
        if (added < 0 || !copyColumns(sourceWorkforce, r, targetWorkforce, added, {kId, kEntryId}))
            return fail();
        const int sourceWorkforceId = sourceWorkforce->dataByRow(r, kId, Qt::EditRole).toInt();
        const int newWorkforceId = targetWorkforce->dataByRow(added, kId, Qt::EditRole).toInt();
        for (int t = 0; t < sourceTimes->rowCount(); ++t) {
            if (sourceTimes->dataByRow(t, kWorkforceId, Qt::EditRole).toInt() != sourceWorkforceId)
                continue;
            const int addedTime = appendEntryTimeRecording(newId, newWorkforceId);
            if (addedTime < 0 ||
                !copyColumns(sourceTimes, t, targetTimes, addedTime, {kId, kWorkforceId, kEntryId}))
                return fail();
        }
    }
    if (!targetWorkforce->submitAllAndFetch() || !targetTimes->submitAllAndFetch())
        return fail();

    // No photo is copied, so no deficiency of the copy has photos.
    MXVSqlTableModel* deficiencies = modelEntryDfcy(newId);
    if (!deficiencies)
        return fail();
    for (int r = 0; r < deficiencies->rowCount(); ++r) {
        if (!deficiencies->setDataByRow(r, QStringLiteral("image_cnt"), 0, Qt::EditRole))
            return fail();
    }
    if (!deficiencies->submitAllAndFetch())
        return fail();

    if (!guard.commit())
        return fail();
    newRow = entries->rowById(newId);
    return newRow;
}
