/*
 * Builds a small dialog in code that shows an album's web address in an editable field with two
 * buttons. One button opens the field's address in the browser and accepts the dialog; the other
 * rejects it, so the caller can tell from the result which was chosen.
 */
#include "script/album/MXVPhotoAlbumUploadSuccessDialog.h"

#include "platform/DesktopServices.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

MXVPhotoAlbumUploadSuccessDialog::MXVPhotoAlbumUploadSuccessDialog(QWidget* parent, const QString& url)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Fotoalbum hochladen"));
    auto* text =
        new QLabel(tr("Das Hochladen des Fotoalbums wurde erfolgreich beendet.\n\nSie haben jetzt die "
                      "Möglichkeit, den Browser mit der URL des Fotoalbums zu starten.\n"),
                   this);
    text->setObjectName(QStringLiteral("lblText"));

    m_url = new QLineEdit(url, this);
    m_url->setObjectName(QStringLiteral("url_"));
    m_url->setMinimumSize(300, 20);
    // This is only a hint to input methods for URL characters; the field still takes any typing.
    m_url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    auto* urlRow = new QHBoxLayout;
    urlRow->addWidget(new QLabel(tr("URL:"), this));
    urlRow->addWidget(m_url);
    urlRow->addStretch();

    auto* startBrowser =
        new QPushButton(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")),
                        tr("Browser starten"), this);
    startBrowser->setObjectName(QStringLiteral("startBrowser_"));
    auto* close = new QPushButton(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")), tr("Beenden"), this);
    close->setObjectName(QStringLiteral("closeDialog_"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(startBrowser);
    buttonRow->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(urlRow);
    layout->addStretch();
    layout->addLayout(buttonRow);

    connect(startBrowser, &QPushButton::clicked, this,
            &MXVPhotoAlbumUploadSuccessDialog::startBrowser_clicked);
    // Closing without the browser goes through reject, unlike the browser button, which accepts.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void MXVPhotoAlbumUploadSuccessDialog::startBrowser_clicked()
{
    // The field is read at click time, so an address the user edited is the one opened, not the
    // one passed to the constructor.
    DesktopServices::openUrl(QUrl(m_url->text()));
    // The dialog is accepted after the open request whatever openUrl returns.
    accept();
}
