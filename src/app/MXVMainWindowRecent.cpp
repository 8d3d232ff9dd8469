#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryDateWidget.h"
#include "entry/MXVEntryWidget.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>

// What follows the open diary: the window title, the clock in the status bar,
// the window's part of opening and closing, and the recent-file list with its menu.

namespace {
const char* const RecentFileIcon = ":/MXVMainWindow/Resources/1 Datei/03-datei-recent.ico";
} // namespace

void MXVMainWindow::updateGui()
{
    if (!hasOpenDiary())
        setWindowTitle(tr("Rivuvoroziz"));
    else if (m_document->isNew())
        setWindowTitle(tr("Neues Dokument - Rivuvoroziz"));
    else
        setWindowTitle(tr("%0 - Rivuvoroziz").arg(QFileInfo(m_document->filepath()).fileName()));
}

void MXVMainWindow::updateStatusBar()
{
    statusBar()->showMessage(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

void MXVMainWindow::slotDocumentOpened(MXVDocument* document)
{
    updateGui();
    setProjectDataActionsEnabled(true);
    if (auto* model = qobject_cast<MXVAllEntryTableModel*>(document->modelEntryAll());
        model && m_entryDateWidget) {
        // A model of an earlier opening may still be connected: one connection only.
        connect(model, &MXVAllEntryTableModel::reportDatesChanged, m_entryDateWidget,
                &MXVEntryDateWidget::setAvailableDates, Qt::UniqueConnection);
        connect(model, &MXVAllEntryTableModel::reportDatesChanged, this,
                &MXVMainWindow::slot_entryDates_changed, Qt::UniqueConnection);
        model->updateDates();
    }
}

void MXVMainWindow::slotDocumentClosed(MXVDocument* document)
{
    Q_UNUSED(document)
    // The document tells before it lets go of the diary: no diary is shown any more.
    setWindowTitle(tr("Rivuvoroziz"));
    setProjectDataActionsEnabled(false);
}

void MXVMainWindow::setProjectDataActionsEnabled(bool enabled)
{
    for (QAction* action :
         {ui->actionSettingsProjectData, ui->actionSettingsCompanyList, ui->actionFormatCompany})
        action->setEnabled(enabled);
}

void MXVMainWindow::gotoFirstEntry()
{
    ui->widgetEntry->actionToFirst();
    ui->widgetEntry->updateGui();
}

void MXVMainWindow::addRecentFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_recentFiles.removeAll(absolute);
    m_recentFiles.prepend(absolute);
    CBtSettings::writeValue(QLatin1String(SettingsKeys::RecentFileList), m_recentFiles);
    updateRecentFileMenu();
}

void MXVMainWindow::removeRecentFile(const QString& path)
{
    m_recentFiles.removeAll(QFileInfo(path).absoluteFilePath());
    CBtSettings::writeValue(QLatin1String(SettingsKeys::RecentFileList), m_recentFiles);
    updateRecentFileMenu();
}

void MXVMainWindow::removeMenuEntries(QMenu* menu)
{
    // The menu changes while one of its entries opens a diary: an entry goes
    // only once its signal is done.
    const QList<QAction*> old = menu->actions();
    for (QAction* action : old) {
        menu->removeAction(action);
        if (action->parent() == menu)
            action->deleteLater();
    }
}

void MXVMainWindow::updateRecentFileMenu()
{
    QMenu* menu = ui->menuFileRecent;
    removeMenuEntries(menu);
    const QIcon icon(QString::fromLatin1(RecentFileIcon));
    for (const QString& path : qAsConst(m_recentFiles)) {
        QAction* action = menu->addAction(icon, QFileInfo(path).fileName());
        action->setData(path);
        connect(action, &QAction::triggered, this, &MXVMainWindow::slot_actionRecentFile_triggered);
    }
}

void MXVMainWindow::slot_actionRecentFile_triggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString path = action->data().toString();
    // A diary deleted since it was listed is told before anything is asked
    // or closed: the open diary stays as it is, as after a cancel.
    if (hasOpenDiary() && MXVDocument::reportMissingDiary(path))
        return;
    // The list keeps its order: the chosen diary stays where it is.
    if (openDocument(path, true, false) == 2)
        newDocument(1);
}

void MXVMainWindow::slot_actionSyncFile_triggered()
{
    slot_actionRecentFile_triggered();
}
