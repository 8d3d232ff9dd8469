#pragma once

#include <QDialog>

class MXVDocument;

namespace Ui {
class MXVPhotoAlbumDialogClass;
}

// "Fotoalbum öffnen": the user picks one of the shipped album layouts or an own
// layout script, and OK builds the album of the open diary through the script
// host. The layout scripts decide what the album is; the shipped ones write
// static pages into temporary files and open the first in the browser.
class MXVPhotoAlbumDialog : public QDialog
{
    Q_OBJECT
public:
    MXVPhotoAlbumDialog(QWidget* parent, MXVDocument* document);
    ~MXVPhotoAlbumDialog() override;

private slots:
    void ok_clicked();
    void scriptErrorOccured(QString file, int linenumber, QString message);

private:
    Ui::MXVPhotoAlbumDialogClass* ui;
    MXVDocument* m_document;
};
