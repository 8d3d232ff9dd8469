#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "app/MXVSearchWidget.h"
#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryDateWidget.h"
#include "entry/MXVEntryListWidget.h"
#include "entry/MXVEntryWidget.h"

#include <QDockWidget>
#include <QScreen>

// The docks around the report editor (report list, calendar, full-text search)
// and the commands the report list offers for one report.

namespace {

struct DockTexts
{
    const char* settingsKey;
    const char* hintTitle;
    const char* hintText;
};

const DockTexts EntryListDock = {
    SettingsKeys::ShowDockWidgetEntryList,
    QT_TRANSLATE_NOOP("MXVMainWindow", "Bautagesberichte wieder einschalten"),
    QT_TRANSLATE_NOOP("MXVMainWindow",
                      "Sie können die Liste der Bautagesberichte über einen rechten Mausklick auf "
                      "die Symbolleiste oder die Menüleiste wieder einschalten.")};

const DockTexts EntryDateDock = {
    SettingsKeys::ShowDockWidgetEntryDate,
    QT_TRANSLATE_NOOP("MXVMainWindow", "Bauberichts-Kalender wieder einschalten"),
    QT_TRANSLATE_NOOP("MXVMainWindow",
                      "Sie können den Bauberichts-Kalender über einen rechten Mausklick auf die "
                      "Symbolleiste oder die Menüleiste wieder einschalten.")};

} // namespace

void MXVMainWindow::createSearchWidget()
{
    m_searchWidget = new MXVSearchWidget(m_dockWidgetSearch);
    m_dockWidgetSearch->setWidget(m_searchWidget);
    connect(m_searchWidget, &MXVSearchWidget::entryClicked, this,
            &MXVMainWindow::slot_dockWidgetSearch_entryClicked);
}

void MXVMainWindow::connectDocumentToSearch()
{
    connect(m_document, &MXVDocument::documentOpened, m_searchWidget, &MXVSearchWidget::slotDocumentOpened);
    connect(m_document, &MXVDocument::documentClosed, m_searchWidget, &MXVSearchWidget::slotDocumentClosed);
}

// --- dock visibility --------------------------------------------------------------------------

// The hint on how to get a closed dock back shows once per run, whichever dock is closed first.
static void hintOnce(MXVMainWindow* window, bool& pending, const DockTexts& dock)
{
    if (!pending)
        return;
    pending = false;
    MXVMessageBox::information(window, MXVMainWindow::tr(dock.hintTitle), MXVMainWindow::tr(dock.hintText));
}

static void storeDockVisible(const DockTexts& dock, bool visible)
{
    CBtSettings::writeValue(QLatin1String(dock.settingsKey), visible);
}

void MXVMainWindow::slot_dockEntryListCloseButtonClicked()
{
    hintOnce(this, m_dockHintPending, EntryListDock);
    storeDockVisible(EntryListDock, false);
}

void MXVMainWindow::slot_dockEntryDateCloseButtonClicked()
{
    hintOnce(this, m_dockHintPending, EntryDateDock);
    storeDockVisible(EntryDateDock, false);
}

void MXVMainWindow::slot_dockEntryListViewActionTriggered(bool checked)
{
    if (!checked)
        hintOnce(this, m_dockHintPending, EntryListDock);
    storeDockVisible(EntryListDock, checked);
}

void MXVMainWindow::slot_dockEntryDateViewActionTriggered(bool checked)
{
    if (!checked)
        hintOnce(this, m_dockHintPending, EntryDateDock);
    storeDockVisible(EntryDateDock, checked);
}

void MXVMainWindow::on_actionViewEntryList_triggered()
{
    const bool show = m_dockWidgetEntryList->isHidden();
    m_dockWidgetEntryList->setVisible(show);
    storeDockVisible(EntryListDock, show);
}

void MXVMainWindow::on_actionEntrySearchByDate_triggered()
{
    const bool show = m_dockWidgetEntryDate->isHidden();
    m_dockWidgetEntryDate->setVisible(show);
    storeDockVisible(EntryDateDock, show);
}

void MXVMainWindow::on_actionSettingsSearch_triggered()
{
    if (m_dockWidgetSearch->isHidden())
        showFloatingDock(m_dockWidgetSearch, Qt::AlignLeft);
    else
        m_dockWidgetSearch->hide();
}

namespace {
// Set on a floating dock once it was placed over the window.
const char* const kDockPlacedProperty = "rvzDockPlaced";
// The distance of a floating dock from the report area's corner.
constexpr int kDockOffset = 24;
} // namespace

void MXVMainWindow::showFloatingDock(QDockWidget* dock, Qt::Alignment side)
{
    // A floating dock first shown goes where the window system puts a new
    // window, the screen's top left corner, over this window's menu bar: it
    // opens over the report area instead. Where the user moves it, it stays.
    if (dock->isFloating() && !dock->property(kDockPlacedProperty).toBool()) {
        dock->setProperty(kDockPlacedProperty, true);
        const QSize size = dock->size().expandedTo(dock->sizeHint());
        const QWidget* area = centralWidget();
        const QRect report(area->mapToGlobal(QPoint(0, 0)), area->size());
        QPoint at = report.topLeft() + QPoint(kDockOffset, kDockOffset);
        if (side & Qt::AlignRight)
            at.setX(report.right() - kDockOffset - size.width());
        if (const QScreen* screen = this->screen()) {
            const QRect room = screen->availableGeometry();
            at.setX(qMax(room.left(), qMin(at.x(), room.right() - size.width())));
            at.setY(qMax(room.top(), qMin(at.y(), room.bottom() - size.height())));
        }
        // Never over the menu and tool bars, even where the screen is too low.
        at.setY(qMax(at.y(), report.top()));
        dock->resize(size);
        dock->move(at);
    }
    dock->show();
}

// --- the report list's commands ---------------------------------------------------------------

bool MXVMainWindow::submitForListCommand()
{
    return hasOpenDiary() && ui->widgetEntry->actionAskForSubmit();
}

void MXVMainWindow::showListRow(int row)
{
    ui->widgetEntry->actionGoto(row, -1);
    BtEventsController::instance()->publish(SelectEntryRowEvent, row);
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllAlterNumber(int row)
{
    // Renumbers the report the editor shows, whichever row the menu was opened on.
    Q_UNUSED(row)
    if (!submitForListCommand())
        return;
    ui->widgetEntry->actionAlterNumber();
    updateGui();
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllCopy(int row)
{
    if (!submitForListCommand())
        return;
    showListRow(row);
    ui->widgetEntry->actionCopy();
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllDelete(int row)
{
    if (!submitForListCommand())
        return;
    showListRow(row);
    ui->widgetEntry->actionDelete();
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllChangeUID(int row)
{
    if (!submitForListCommand())
        return;
    showListRow(row);
    ui->widgetEntry->actionEntryChangeUID();
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryDisableDelete()
{
    ui->actionEntryDelete->setEnabled(false);
    ui->actionEntryAlterNumber->setEnabled(false);
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryEnableDelete()
{
    ui->actionEntryDelete->setEnabled(true);
    ui->actionEntryAlterNumber->setEnabled(true);
}

void MXVMainWindow::slot_dockWidgetEntryDate_dateSelected(QDate date, bool& accepted)
{
    if (!hasOpenDiary())
        return;
    if (!ui->widgetEntry->actionAskForSubmit()) {
        // The shown report could not be stored and stays: so do the list and the calendar.
        m_entryListWidget->keepReport(ui->widgetEntry->currentRow());
        return;
    }
    accepted = ui->widgetEntry->actionGotoDate(date);
}

void MXVMainWindow::slot_entryDates_changed()
{
    if (!hasOpenDiary() || !m_entryDateWidget)
        return;
    const int entryId = ui->widgetEntry->currentEntryId();
    if (entryId < 0)
        return;
    const QDate date = m_document->modelEntryAll()
                           ->dataById(entryId, QStringLiteral("inspection_date"), Qt::EditRole)
                           .toDate();
    // Only a new date of the shown report moves the calendar: the month the
    // user pages to stays while other reports change.
    if (date.isValid() && date != m_entryDateWidget->rememberedDate())
        m_entryDateWidget->slot_dateSelected(date);
}
