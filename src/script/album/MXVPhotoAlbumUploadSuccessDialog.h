#pragma once

#include <QDialog>

class QLineEdit;

// Shown when an album has reached its server: the album's web address, and
// a button that opens it in the browser.
class MXVPhotoAlbumUploadSuccessDialog : public QDialog
{
    Q_OBJECT
public:
    MXVPhotoAlbumUploadSuccessDialog(QWidget* parent, const QString& url);

private slots:
    void startBrowser_clicked();

private:
    QLineEdit* m_url;
};
