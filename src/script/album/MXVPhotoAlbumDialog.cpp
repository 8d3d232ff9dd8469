/*
 * Lets the user pick an album layout and, on OK, runs the photo album script for the document with
 * that layout's index. Script errors arrive by signal and show as a critical message box with
 * file, line and message. OK always closes the dialog as accepted, also when there is no valid
 * document and nothing runs.
 */
#include "script/album/MXVPhotoAlbumDialog.h"

#include "ui_MXVPhotoAlbumDialog.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "script/MXVScriptEnv.h"

#include <QIcon>

MXVPhotoAlbumDialog::MXVPhotoAlbumDialog(QWidget* parent, MXVDocument* document)
    : QDialog(parent), ui(new Ui::MXVPhotoAlbumDialogClass), m_document(document)
{
    ui->setupUi(this);
    // Only the title and close hints are set, so the window has no minimize, maximize or help
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/7 Ansicht/05-ansicht-fotoalbum.ico")));
    ui->pbOk->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")));
    ui->pbCancel->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")));
    // The dialog keeps no choice: every opening starts with the first layout.
    ui->cbxLayout->setCurrentIndex(0);
    connect(ui->pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pbOk, &QPushButton::clicked, this, &MXVPhotoAlbumDialog::ok_clicked);
}

MXVPhotoAlbumDialog::~MXVPhotoAlbumDialog()
{
    delete ui;
}

void MXVPhotoAlbumDialog::ok_clicked()
{
    if (m_document && m_document->isValid()) {
        const int layout = ui->cbxLayout->currentIndex();
        // The script environment lives only for this call; the script runs to its end before
        // accept(), and the error connection goes with it.
        MXVScriptEnv scriptEnv;
        connect(&scriptEnv, &MXVScriptEnv::scriptErrorOccured, this,
                &MXVPhotoAlbumDialog::scriptErrorOccured);
        // The wait cursor covers exactly the script run and resets when the guard leaves scope.
        WaitCursorGuard waitCursor;
        scriptEnv.runPhotoAlbumScript(m_document, layout);
    }
    accept();
}

void MXVPhotoAlbumDialog::scriptErrorOccured(QString file, int linenumber, QString message)
{
    MXVMessageBox::critical(
        this, tr("Fehler"),
        tr("Fehler in Datei %1 Zeile %2!\n\nNachricht:\n%3").arg(file).arg(linenumber).arg(message));
}
