/*
 * Builds the report list and calendar docks on the right of the main window and wires them, the
 * central report editor and the open document together. The list's command signals go to window
 * slots, and the editor's row changes reach the list. Dates flow from the list to the calendar and
 * from the calendar to the window. The document's open and close signals reach the list and the
 * editor, and the model's date changes reach the calendar. Apart from the window's date slot, no
 * connection is guarded against duplicates, so calling a wiring method twice doubles its
 * connections.
 */
#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryDateWidget.h"
#include "entry/MXVEntryListWidget.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVSpellCheckerTextEdit.h"
#include "platform/WindowPlatform.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>

// The report docks beside the central report editor, and how the editor, the
// docks and the document are wired together.

void MXVMainWindow::createEntryDocks()
{
    CBtSettings settings;
    MXVEntryWidget* editor = ui->widgetEntry;

    // Only closable: the dock can be neither moved nor floated, so it stays in the right area it
    // is added to.
    m_dockWidgetEntryList = new QDockWidget(tr("Bautagesberichte"), this);
    // Named so that the stored window state can place the docks again.
    m_dockWidgetEntryList->setFeatures(QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::RightDockWidgetArea, m_dockWidgetEntryList);
    m_entryListWidget = new MXVEntryListWidget(m_dockWidgetEntryList);
    m_dockWidgetEntryList->setWidget(m_entryListWidget);
    // A dock hidden by the stored setting is closed before any window slot is connected to its
    // view action, so this start-up close reaches none of them.
    if (!settings.value(QLatin1String(SettingsKeys::ShowDockWidgetEntryList), true).toBool())
        m_dockWidgetEntryList->close();

    // Each list command signal goes to the window slot of the same name. Moving onto a locked or
    // an unlocked report turns the delete command off or on.
    MXVEntryListWidget* list = m_entryListWidget;
    connect(list, &MXVEntryListWidget::doEntryAllAlterNumber, this,
            &MXVMainWindow::slot_dockWidgetEntryList_doEntryAllAlterNumber);
    connect(list, &MXVEntryListWidget::doEntryAllPrint, this,
            &MXVMainWindow::slot_dockWidgetEntryList_doEntryAllPrint);
    connect(list, &MXVEntryListWidget::doEntryAllPdf, this,
            &MXVMainWindow::slot_dockWidgetEntryList_doEntryAllPdf);
    connect(list, &MXVEntryListWidget::doEntryAllCopy, this,
            &MXVMainWindow::slot_dockWidgetEntryList_doEntryAllCopy);
    connect(list, &MXVEntryListWidget::doEntryAllDelete, this,
            &MXVMainWindow::slot_dockWidgetEntryList_doEntryAllDelete);
    connect(list, &MXVEntryListWidget::doEntryAllMail, this,
            &MXVMainWindow::slot_dockWidgetEntryList_doEntryAllMail);
    connect(list, &MXVEntryListWidget::doEntryAllChangeUID, this,
            &MXVMainWindow::slot_dockWidgetEntryList_doEntryAllChangeUID);
    connect(list, &MXVEntryListWidget::rowChangedToLockedEntry, this,
            &MXVMainWindow::slot_dockWidgetEntryList_doEntryDisableDelete);
    connect(list, &MXVEntryListWidget::rowChangedToUnlockedEntry, this,
            &MXVMainWindow::slot_dockWidgetEntryList_doEntryEnableDelete);
    connect(editor, &MXVEntryWidget::currentRowChanged, list,
            &MXVEntryListWidget::slot_entryWidget_currentRowChanged);
    connect(editor, &MXVEntryWidget::stayedOnReport, list, &MXVEntryListWidget::keepReport);

    m_dockWidgetEntryDate = new QDockWidget(tr("Bauberichts-Kalender"), this);
    m_dockWidgetEntryDate->setFeatures(QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::RightDockWidgetArea, m_dockWidgetEntryDate);
    m_entryDateWidget = new MXVEntryDateWidget(m_dockWidgetEntryDate);
    m_dockWidgetEntryDate->setWidget(m_entryDateWidget);

    // The window learns of user-made visibility changes through the view action and, where the
    // platform exposes one, through the dock's close button. If there is no such button, only the
    // action is connected.
    connect(m_dockWidgetEntryList->toggleViewAction(), &QAction::triggered, this,
            &MXVMainWindow::slot_dockEntryListViewActionTriggered);
    if (QAbstractButton* close = WindowPlatform::dockCloseButton(m_dockWidgetEntryList))
        connect(close, &QAbstractButton::clicked, this, &MXVMainWindow::slot_dockEntryListCloseButtonClicked);
    connect(m_dockWidgetEntryDate->toggleViewAction(), &QAction::triggered, this,
            &MXVMainWindow::slot_dockEntryDateViewActionTriggered);
    if (QAbstractButton* close = WindowPlatform::dockCloseButton(m_dockWidgetEntryDate))
        connect(close, &QAbstractButton::clicked, this, &MXVMainWindow::slot_dockEntryDateCloseButtonClicked);

    // This close calls no window slot even though the action is already connected: close() changes
    // the action's checked state without emitting triggered, and no button is clicked.
    if (!settings.value(QLatin1String(SettingsKeys::ShowDockWidgetEntryDate), true).toBool())
        m_dockWidgetEntryDate->close();
    m_dockHintPending = true;

    connect(m_entryDateWidget, &MXVEntryDateWidget::dateSelected, this,
            &MXVMainWindow::slot_dockWidgetEntryDate_dateSelected);
    connect(list, &MXVEntryListWidget::dateSelected, m_entryDateWidget,
            &MXVEntryDateWidget::slot_dateSelected);
}

// Needs createEntryDocks to have run first, because m_entryListWidget is the receiver here.
void MXVMainWindow::connectDocumentToDocks()
{
    connect(m_document, &MXVDocument::documentOpened, m_entryListWidget,
            &MXVEntryListWidget::slotDocumentOpened);
    connect(m_document, &MXVDocument::documentClosed, m_entryListWidget,
            &MXVEntryListWidget::slotDocumentClosed);
    connect(m_document, &MXVDocument::showUserIds, m_entryListWidget, &MXVEntryListWidget::slotShowUserIds);
    connectDocumentToSearch();
}

void MXVMainWindow::connectDocumentToEditor()
{
    // The panels let go of the old report before the editor shows the new one.
    connectDocumentToPhotoPanels();
    // Qt calls the slots of one signal in the order they were connected, so these two connections
    // must stay after the photo panel ones.
    connect(m_document, &MXVDocument::documentOpened, ui->widgetEntry, &MXVEntryWidget::slotDocumentOpened);
    connect(m_document, &MXVDocument::documentClosed, ui->widgetEntry, &MXVEntryWidget::slotDocumentClosed);
}

// Calling this again with the same model adds a second calendar connection, which updates the
// calendar twice per change. Qt::UniqueConnection keeps the window's slot to one call.
void MXVMainWindow::connectEntryDates(MXVAllEntryTableModel* model)
{
    connect(model, &MXVAllEntryTableModel::reportDatesChanged, m_entryDateWidget,
            &MXVEntryDateWidget::setAvailableDates);
    connect(model, &MXVAllEntryTableModel::reportDatesChanged, this, &MXVMainWindow::slot_entryDates_changed,
            Qt::UniqueConnection);
}

// findChildren sees only the spell-checking fields that exist at call time, so fields created
// later get no rehighlight connection.
void MXVMainWindow::connectEditorSpellChecking()
{
    connect(this, &MXVMainWindow::rehighlightAllSpellCheckerWidgets, ui->widgetEntry,
            &MXVEntryWidget::slot_rehighlight);
    // Every spell-checking field the window holds shows or hides its marks at once.
    for (auto* edit : findChildren<MXVSpellCheckerCompleterTextEdit*>())
        connect(this, &MXVMainWindow::rehighlightAllSpellCheckerWidgets, edit,
                &MXVSpellCheckerCompleterTextEdit::slot_rehighlight);
    for (auto* edit : findChildren<MXVSpellCheckerTextEdit*>())
        connect(this, &MXVMainWindow::rehighlightAllSpellCheckerWidgets, edit,
                &MXVSpellCheckerTextEdit::slot_rehighlight);
}

void MXVMainWindow::setSyncButtonVisible(bool visible)
{
    ui->widgetEntry->setSynchButtonVisible(visible);
}
