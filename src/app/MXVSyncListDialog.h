#pragma once

#include <QDialog>

#include <memory>

class MXVMainWindow;
class QListWidget;
class QListWidgetItem;
class QShowEvent;

namespace Ui {
class MXVSyncListDialogClass;
}

// "Automatische Synchronisation": the diaries under automatic cloud
// synchronisation; one of them is opened with "Datei öffnen" or a double click.
class MXVSyncListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVSyncListDialog(QWidget* parent = nullptr);
    ~MXVSyncListDialog() override;

    void setMainWindow(MXVMainWindow* mainWindow) { m_mainWindow = mainWindow; }
    QListWidget* listWidget() const;
    // One item per listed diary, in list order.
    void fillList();

public slots:
    void cancelClicked();
    void openFileClicked();
    void SyncFileDoubleClicked(QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Opens the item's diary; the dialog closes unless the user cancelled.
    void openItem(QListWidgetItem* item);

    std::unique_ptr<Ui::MXVSyncListDialogClass> ui;
    MXVMainWindow* m_mainWindow = nullptr;
};
