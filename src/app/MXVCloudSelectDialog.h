#pragma once

#include <QDialog>

#include <memory>

class MXVMainWindow;
class QRadioButton;

namespace Ui {
class MXVCloudSelectDialogClass;
}

// "Cloud wählen": the cloud the automatic synchronisation uses. Accepting a
// cloud other than the current one carries out the change: the first choice
// is stored, a real change moves the synchronised files into the new cloud.
class MXVCloudSelectDialog : public QDialog
{
    Q_OBJECT

public:
    MXVCloudSelectDialog(MXVMainWindow* mainWindow, QWidget* parent);
    ~MXVCloudSelectDialog() override;

    QRadioButton* dropboxButton() const;
    QRadioButton* googleDriveButton() const;

    // True when the user confirmed that a tool keeps a local Google Drive folder.
    bool askGoogleDriveSoftware();
    // Moves the files of the synchronised diaries from the old to the new cloud folder.
    void moveSyncFiles(const QString& oldFolder, const QString& newFolder);

public slots:
    void accept() override;
    void slot_accepted();

private:
    std::unique_ptr<Ui::MXVCloudSelectDialogClass> ui;
    MXVMainWindow* m_mainWindow = nullptr;
};
