// The print buttons of the sections: each opens the list-print dialog of its
// list for the shown report.

#include "entry/MXVEntryWidget.h"

#include "document/MXVSqlTableModel.h"

#include "ui_MXVEntryWidget.h"

#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {
// One opener is kept in a function-local static, so every MXVEntryWidget shares it. It stays unset
// until setListPrintOpener assigns one, and openListPrint returns early while it is unset.
MXVEntryWidget::ListPrintOpener& listPrintOpener()
{
    static MXVEntryWidget::ListPrintOpener opener;
    return opener;
}
} // namespace

// Replacing the shared opener also affects widgets that already exist, because openListPrint looks
// the opener up at each click rather than keeping a copy.
void MXVEntryWidget::setListPrintOpener(ListPrintOpener opener)
{
    listPrintOpener() = std::move(opener);
}

void MXVEntryWidget::connectListPrintButtons()
{
    // Each print button is paired with its slot, and each slot passes a fixed list kind to
    // openListPrint. The order here matches the kinds 0 to 9 used by the slots below.
    const std::pair<QPushButton*, void (MXVEntryWidget::*)()> buttons[] = {
        {ui->pbPrintDfcyList, &MXVEntryWidget::slot_pbPrintDfcyListClicked},
        {ui->pbPrintObstructionList, &MXVEntryWidget::slot_pbPrintObstructionListClicked},
        {ui->pbPrintDelayList, &MXVEntryWidget::slot_pbPrintDelayListClicked},
        {ui->pbPrintDirectiveList, &MXVEntryWidget::slot_pbPrintDirectiveListClicked},
        {ui->pbPrintAuxiliaryServiceList, &MXVEntryWidget::slot_pbPrintAuxiliaryServiceListClicked},
        {ui->pbPrintMaterialList, &MXVEntryWidget::slot_pbPrintMaterialListClicked},
        {ui->pbPrintMeasureList, &MXVEntryWidget::slot_pbPrintMeasureListClicked},
        {ui->pbPrintDeliveryList, &MXVEntryWidget::slot_pbPrintDeliveryListClicked},
        {ui->pbPrintTimeRecording, &MXVEntryWidget::slot_pbPrintTimeRecordingClicked},
        {ui->pbPrintEquipmentList, &MXVEntryWidget::slot_pbPrintEquipmentListClicked},
    };
    // The connections are not made unique, so calling this a second time makes each click open the
    // dialog twice.
    for (const auto& button : buttons)
        connect(button.first, &QPushButton::clicked, this, button.second);
}

// The opener receives this widget as parent, the report id, the list kind, the document and the
// project name. Nothing happens without a document, its report model or a set opener.
void MXVEntryWidget::openListPrint(int kind)
{
    // Without an open diary there is nothing to list.
    if (!m_document || !m_document->modelEntryAll() || !listPrintOpener())
        return;
    // A negative id from currentEntryId, such as -1, is clamped and reaches the opener as 0.
    const int entryId = std::max(0, currentEntryId());
    QString projectName;
    // The project name is read from the "name" column of the row with id 1. It stays empty when
    // the document has no such model.
    if (MXVSqlTableModel* project = m_document->modelMxv())
        projectName = project->dataById(1, QStringLiteral("name"), Qt::EditRole).toString();
    listPrintOpener()(this, entryId, kind, m_document, projectName);
}

// Each of these slots only forwards its list's kind, from 0 here up to 9 for the equipment list.
void MXVEntryWidget::slot_pbPrintDfcyListClicked()
{
    openListPrint(0);
}

void MXVEntryWidget::slot_pbPrintObstructionListClicked()
{
    openListPrint(1);
}

void MXVEntryWidget::slot_pbPrintDelayListClicked()
{
    openListPrint(2);
}

void MXVEntryWidget::slot_pbPrintDirectiveListClicked()
{
    openListPrint(3);
}

void MXVEntryWidget::slot_pbPrintAuxiliaryServiceListClicked()
{
    openListPrint(4);
}

void MXVEntryWidget::slot_pbPrintMaterialListClicked()
{
    openListPrint(5);
}

void MXVEntryWidget::slot_pbPrintMeasureListClicked()
{
    openListPrint(6);
}

void MXVEntryWidget::slot_pbPrintDeliveryListClicked()
{
    openListPrint(7);
}

void MXVEntryWidget::slot_pbPrintTimeRecordingClicked()
{
    openListPrint(8);
}

void MXVEntryWidget::slot_pbPrintEquipmentListClicked()
{
    openListPrint(9);
}
