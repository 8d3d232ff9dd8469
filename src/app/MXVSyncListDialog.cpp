/*
 * Shows the diaries under automatic synchronisation and opens one of them. The list comes from the
 * main window's getAutoSyncFilePaths and is rebuilt each time the dialog is shown. setMainWindow
 * must be called before that; without it the list stays as it is and the open actions do nothing.
 * Both the open button and a double click go through openItem.
 */
#include "app/MXVSyncListDialog.h"

#include "app/MXVMainWindow.h"
#include "common/MXVMessageBox.h"

#include "ui_MXVSyncListDialog.h"

#include <QListWidget>

MXVSyncListDialog::MXVSyncListDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVSyncListDialogClass>())
{
    ui->setupUi(this);
    setWindowTitle(tr("Automatische Synchronisation"));
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &MXVSyncListDialog::cancelClicked);
    connect(ui->pushButtonOpen, &QPushButton::clicked, this, &MXVSyncListDialog::openFileClicked);
    connect(ui->listWidget, &QListWidget::itemDoubleClicked, this, &MXVSyncListDialog::SyncFileDoubleClicked);
}

MXVSyncListDialog::~MXVSyncListDialog() = default;

QListWidget* MXVSyncListDialog::listWidget() const
{
    return ui->listWidget;
}

void MXVSyncListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refilled on every show, so the list follows the current paths.
    fillList();
}

void MXVSyncListDialog::fillList()
{
    if (!m_mainWindow)
        return;
    // Cleared first, so showing the dialog again adds no duplicates.
    ui->listWidget->clear();
    for (const QString& path : m_mainWindow->getAutoSyncFilePaths())
        ui->listWidget->addItem(path);
}

void MXVSyncListDialog::cancelClicked()
{
    close();
}

void MXVSyncListDialog::openFileClicked()
{
    if (!m_mainWindow)
        return;
    QListWidgetItem* item = ui->listWidget->currentItem();
    // The current item can be one that is no longer selected; then the warning is shown.
    if (item && item->isSelected()) {
        openItem(item);
        return;
    }
    MXVMessageBox::warning(this, tr("Automatische Synchronisation"),
                           tr("Bitte wählen Sie zunächst eine Datei aus."));
}

void MXVSyncListDialog::SyncFileDoubleClicked(QListWidgetItem* item)
{
    if (item && m_mainWindow)
        openItem(item);
}

void MXVSyncListDialog::openItem(QListWidgetItem* item)
{
    const int result = m_mainWindow->openDocument(item->text(), true, false);
    // A result of 1 keeps the dialog open; 2 first starts newDocument(1), and any other result
    // only closes it.
    if (result == 1)
        return;
    if (result == 2)
        m_mainWindow->newDocument(1);
    close();
}
