// The editor keeps showing its report when the rows of the report model are
// read anew: the report list sorts that model itself, and a store re-reads it,
// so the report's row number can change under the editor. The field mapping
// and the rich-text fields address the report by row and follow it here.

#include "entry/MXVEntryWidget.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVGlobals.h"
#include "entry/MXVDataWidgetMapper.h"

void MXVEntryWidget::followReportModel(MXVAllEntryTableModel* model)
{
    delete m_reportFollower;
    m_reportFollower = nullptr;
    m_followedEntryId = -1;
    if (!model)
        return;
    m_reportFollower = new QObject(this);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, m_reportFollower,
            [this] { rememberFollowedReport(); });
    connect(model, &QAbstractItemModel::modelReset, m_reportFollower, [this] { findFollowedReport(); });
}

void MXVEntryWidget::rememberFollowedReport()
{
    m_followedEntryId = currentEntryId();
}

void MXVEntryWidget::findFollowedReport()
{
    const int entryId = m_followedEntryId;
    m_followedEntryId = -1;
    MXVAllEntryTableModel* entries = m_document ? m_document->modelEntryAll() : nullptr;
    if (entryId < 0 || !entries || !m_mapper || m_currentRow < 0)
        return;
    // A report that is gone is left to the operation that removed it.
    const int row = entries->rowById(entryId);
    if (row < 0)
        return;
    const bool moved = row != m_currentRow;
    if (moved) {
        // Showing the same report again is no change by the user.
        const bool changedByUser = g_changedByUser;
        m_currentRow = row;
        m_mapper->setCurrentRow(row);
        g_changedByUser = changedByUser;
    }
    // The rich-text fields hold model indexes, which a reset invalidates.
    setRichTextContext();
    if (!moved)
        return;
    emit currentRowChanged(m_currentRow);
    // A store that moved the report (sorted by date, say): the list and the
    // section tables select its new row, as after any change of report. A
    // re-sort by the list itself has already kept the list on the report.
    if (m_document->transactionDepth() > 0)
        BtEventsController::instance()->publish(SelectEntryRowEvent, m_currentRow);
}
