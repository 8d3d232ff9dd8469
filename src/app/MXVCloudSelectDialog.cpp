/*
 * Lets the user pick Dropbox or Google Drive for the automatic synchronisation and applies the
 * choice through the main window. The overriding accept() closes the dialog only when a radio
 * button is checked. The dialog's accepted signal then runs slot_accepted, which finds the new
 * cloud's folder and stores a first choice directly. For a real change it asks for confirmation,
 * moves the synchronised files out of the old folder and then stores the new cloud. A new-cloud
 * folder that cannot be found, or any cancelled question, leaves the active cloud unchanged.
 */
#include "app/MXVCloudSelectDialog.h"

#include "app/MXVMainWindow.h"
#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "platform/DesktopServices.h"
#include "sync/CloudFolders.h"
#include "sync/SyncFileMove.h"

#include "ui_MXVCloudSelectDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPushButton>
#include <QUrl>

MXVCloudSelectDialog::MXVCloudSelectDialog(MXVMainWindow* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVCloudSelectDialogClass>()), m_mainWindow(mainWindow)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QLatin1String(CloudFolders::AutoSyncIcon)));
    setWindowTitle(tr("Cloud wählen"));
    setMinimumWidth(200);
    ui->buttonBox->button(QDialogButtonBox::Ok)
        ->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")));
    ui->buttonBox->button(QDialogButtonBox::Cancel)
        ->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")));
    // Without a main window the value 0 is used; a value matching neither constant leaves both
    // buttons unchecked, so accept() insists on a choice.
    const int cloud = m_mainWindow ? m_mainWindow->activeCloud() : 0;
    ui->radioButtonDropbox->setChecked(cloud == MXVMainWindow::Dropbox);
    ui->radioButtonGoogleDrive->setChecked(cloud == MXVMainWindow::GoogleDrive);
    // Connected to the overriding accept(), so OK goes through its check rather than straight to
    // QDialog::accept().
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &MXVCloudSelectDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &MXVCloudSelectDialog::reject);
    // slot_accepted runs only once the dialog has really been accepted, after accept() found a
    // button checked.
    connect(this, &QDialog::accepted, this, &MXVCloudSelectDialog::slot_accepted);
}

MXVCloudSelectDialog::~MXVCloudSelectDialog() = default;

QRadioButton* MXVCloudSelectDialog::dropboxButton() const
{
    return ui->radioButtonDropbox;
}

QRadioButton* MXVCloudSelectDialog::googleDriveButton() const
{
    return ui->radioButtonGoogleDrive;
}

// With neither button checked a warning is shown and the dialog stays open, so accepted is not
// emitted without a choice.
void MXVCloudSelectDialog::accept()
{
    if (ui->radioButtonDropbox->isChecked() || ui->radioButtonGoogleDrive->isChecked()) {
        QDialog::accept();
        return;
    }
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Warning;
    request.title = tr("Cloud wählen");
    request.text = tr("Sie haben keine Cloud ausgewählt.\n");
    request.windowIcon = QLatin1String(CloudFolders::AutoSyncIcon);
    request.buttonTexts.insert(QMessageBox::Ok, tr("OK"));
    MXVMessageBox::show(this, request);
}

bool MXVCloudSelectDialog::askGoogleDriveSoftware()
{
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Warning;
    request.title = tr("Google Drive");
    request.windowIcon = QLatin1String(CloudFolders::GoogleDriveIcon);
    request.textFormat = Qt::PlainText;
    request.text =
        tr("Um über Google Drive synchronisieren zu können, müssen Sie sich ein Google Drive Konto erstellen "
           "und auf Ihrem Computer ein Programm einrichten, das einen lokalen Ordner mit Ihrem Google Drive "
           "abgleicht.\n Wenn ein solches Programm bereits eingerichtet ist, klicken Sie auf 'Weiter'.");
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Yes, tr("Google Drive Software herunterladen"));
    request.buttonTexts.insert(QMessageBox::No, tr("Weiter"));
    request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    const QMessageBox::StandardButton answer = MXVMessageBox::show(this, request);
    // The download button opens the download page but still counts as not confirmed; only 'Weiter'
    // (No) confirms, and Cancel or closing the box also yields false.
    if (answer == QMessageBox::Yes) {
        DesktopServices::openUrl(QUrl(CloudFolders::googleDriveDownloadPage()));
        return false;
    }
    return answer == QMessageBox::No;
}

// Needs a main window, whose list of automatically synchronised file names is handed to
// SyncFileMove.
void MXVCloudSelectDialog::moveSyncFiles(const QString& oldFolder, const QString& newFolder)
{
    SyncFileMove::moveSyncFiles(this, oldFolder, newFolder, m_mainWindow->getAutoSyncFileNames());
}

void MXVCloudSelectDialog::slot_accepted()
{
    // Without a main window nothing can be changed, so acceptance does nothing.
    if (!m_mainWindow)
        return;
    const int oldCloud = m_mainWindow->activeCloud();
    QString folder;
    int newCloud = MXVMainWindow::NoCloud;
    if (ui->radioButtonDropbox->isChecked()) {
        // Dropbox is only taken when its folder lookup reports Found; folder then holds the target
        // for the checks and the move below.
        if (m_mainWindow->getCloudFolder(MXVMainWindow::Dropbox, folder, false, true) != CloudFolders::Found)
            return;
        newCloud = MXVMainWindow::Dropbox;
    } else if (ui->radioButtonGoogleDrive->isChecked()) {
        newCloud = MXVMainWindow::GoogleDrive;
    }
    // Picking the active cloud again changes nothing; with neither button checked newCloud stays
    // NoCloud.
    if (newCloud == oldCloud)
        return;
    if (newCloud == MXVMainWindow::GoogleDrive) {
        // The question about local Google Drive software is only asked when no cloud was active
        // yet.
        if (oldCloud == MXVMainWindow::NoCloud && !askGoogleDriveSoftware())
            return;
        // When changeGoogleDriveFolder returns true nothing more happens here; otherwise
        // getGoogleDriveFolder must return 0 and its result is narrowed to the app folder.
        if (m_mainWindow->changeGoogleDriveFolder())
            return;
        if (CloudFolders::getGoogleDriveFolder(folder) != 0)
            return;
        folder = CloudFolders::getGoogleDriveAppFolder(QDir::fromNativeSeparators(folder));
        if (folder.isEmpty())
            return;
    }
    const QString oldName = CloudFolders::cloudName(oldCloud);
    const QString newName = CloudFolders::cloudName(newCloud);
    // Plain-text message with a single OK; withIcon adds the synchronisation icon as window icon.
    auto tell = [&](MXVMessageBox::Icon icon, const QString& text, bool withIcon) {
        MXVMessageBox::Request request;
        request.icon = icon;
        request.title = tr("Cloud ändern");
        if (withIcon)
            request.windowIcon = QLatin1String(CloudFolders::AutoSyncIcon);
        request.textFormat = Qt::PlainText;
        request.text = text;
        request.buttonTexts.insert(QMessageBox::Ok, tr("OK"));
        MXVMessageBox::show(this, request);
    };
    // An empty folder here means no usable folder of the new cloud is known.
    if (folder.isEmpty()) {
        tell(MXVMessageBox::Warning,
             tr("%1 kann nicht als Cloud verwendet werden, da der %1 Ordner nicht gefunden werden konnte.\n"
                "Installieren Sie die %1 Software auf Ihrem PC.\n")
                 .arg(newName),
             true);
        return;
    }
    // The folder must exist on disk; the message shows it with native separators.
    if (!QFileInfo::exists(QDir::fromNativeSeparators(folder))) {
        tell(
            MXVMessageBox::Warning,
            tr("%1 kann nicht als Cloud verwendet werden, da der %1 Ordner %2 nicht gefunden werden konnte.\n"
               "Installieren Sie die %1 Software auf Ihrem PC.\n")
                .arg(newName, QDir::toNativeSeparators(folder)),
            true);
        return;
    }
    CBtSettings settings;
    // A first choice has no old files to move, so it is stored and applied without asking.
    if (oldCloud == MXVMainWindow::NoCloud) {
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), newCloud);
        m_mainWindow->setActiveCloud(newCloud);
        return;
    }
    MXVMessageBox::Request change;
    change.icon = MXVMessageBox::Question;
    change.title = tr("Cloud ändern");
    change.windowIcon = QLatin1String(CloudFolders::AutoSyncIcon);
    change.textFormat = Qt::PlainText;
    change.text =
        tr("Sie haben die Cloud für die automatische Synchronisation geändert.\nDiese Änderung gilt für ALLE "
           "Dateien, die automatisch synchronisiert werden.\nDie Dateien werden in die gewählte Cloud "
           "verschoben und stehen anschließend zur Synchronisation über %1 zur Verfügung.\n\nWichtig:\nSie "
           "müssen alle an der automatischen Synchronisation beteiligten Geräte auf die Cloud %1 "
           "umstellen!\n")
            .arg(newName);
    change.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    change.buttonTexts.insert(QMessageBox::Ok, tr("Cloud wechseln"));
    change.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    // Any answer but 'Cloud wechseln' leaves the old cloud active.
    if (MXVMessageBox::show(this, change) != QMessageBox::Ok)
        return;
    QString oldFolder;
    // A missing old folder only skips the move with a message; the change itself still goes ahead.
    const int found = m_mainWindow->getCloudFolder(oldCloud, oldFolder, true, true);
    if (found != CloudFolders::Found || oldFolder.isEmpty()) {
        tell(MXVMessageBox::Warning,
             tr("Der %1 Ordner wurde nicht gefunden.\nDie %1 Dateien können daher nicht in den %2 Ordner "
                "verschoben "
                "werden.\n")
                 .arg(oldName, newName),
             false);
    } else {
        moveSyncFiles(oldFolder, folder);
    }
    // Stored and applied to the main window only after the move was attempted.
    settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), newCloud);
    m_mainWindow->setActiveCloud(newCloud);
    // Switching to Dropbox clears the stored Google Drive folder.
    if (newCloud == MXVMainWindow::Dropbox)
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), QString());
    tell(MXVMessageBox::Warning,
         tr("%1 ist jetzt als Cloud für die automatische Synchronisation eingerichtet.").arg(newName), false);
}
