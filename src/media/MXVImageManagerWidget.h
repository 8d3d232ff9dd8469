#pragma once

#include "document/MXVSqlTableModel.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QPixmap>
#include <QPointer>

class MXVDocument;
class MXVTableView;
class QGraphicsScene;
class QLabel;
class QSortFilterProxyModel;

namespace Ui {
class MXVImageManagerWidgetClass;
}

// The photo panel: the photos of one category of one report in a table, the
// current one in a preview, and the tools to order, rotate, draw into and
// remove them. A modal dialog; every operation writes to the diary at once,
// so every way of leaving it keeps what was done.
class MXVImageManagerWidget : public QDialog
{
    Q_OBJECT

public:
    // Settings keys of the remembered column widths and row heights.
    static const char* const ColumnsKey;
    static const char* const RowsKey;
    static const char* const ColumnsDfcyKey;
    static const char* const RowsDfcyKey;

    MXVImageManagerWidget(int photoType, QWidget* parent = nullptr);
    ~MXVImageManagerWidget() override;

    int photoType() const { return m_photoType; }
    // The bound report; 0 when none.
    int entryId() const { return m_entryId; }
    MXVDocument* document() const { return m_document; }
    MXVSqlTableModel* photoModel() const { return m_photoModel; }
    QSortFilterProxyModel* sortModel() const;
    MXVTableView* tableView() const;
    QLabel* orderHint() const { return m_orderHint; }
    QPixmap preview() const { return m_preview; }
    int shownImageId() const { return m_shownImageId; }
    int loadedImageId() const { return m_loadedImageId; }
    int rowToSelect() const { return m_rowToSelect; }
    // The remembered widths and heights of the panel's category.
    QList<int> columnWidths() const;
    QList<int> rowHeights() const;
    // The hint the assignment shows when only one photo is selected.
    static QString multiSelectHint();

    // Binds the panel to the report's photos of a category; 0 or less unbinds.
    void setEntry(int photoType, int entryId);
    // The photo row (of the photo model) the next showing selects; -1 none.
    void setRowToSelect(int row) { m_rowToSelect = row; }
    // Shows the hint how the photos are ordered, over the preview.
    void showOrderHint();
    // Empties the preview.
    void clearPreview();
    // The photos of the whole diary.
    int countAllPhotos() const;

    // The export file name (without folder and extension) of a photo row of
    // the photo model: diary, report number and author, category and photo id.
    QString exportFileName(const QString& diaryPath, int row) const;
    // The chosen file name with the extension of the chosen filter appended
    // when it lacks it (compared case-sensitively); empty when the user
    // declined to replace an existing file of the name so made.
    QString completeExportFileName(const QString& fileName, const QString& selectedFilter);
    // Remembers a non-empty folder as the last export folder.
    static void setImageExportPath(const QString& folder);

    // When the photo in the file was taken; invalid when the file does not say.
    static QDateTime exifDateTaken(const QString& path);
    // Adds the files as photos of the bound report and category and ends as
    // both add buttons do (notices, deficiency assignment, the first new row).
    void addFiles(const QStringList& paths);
    // Asks for the deficiency and gives it the photos in rows of the photo model.
    void assignRowsToDeficiency(const QList<int>& rows, bool imported);
    // 0 done, -1 the deficiency (or the photo) is not in its model; the caller submits.
    int assignPhotoToDeficiency(MXVSqlTableModel* deficiencyModel, int photoId, int deficiencyId);

public slots:
    void slotDocumentOpened(MXVDocument* document);
    void slotDocumentClosed(MXVDocument* document);
    void slot_entryWidget_currentRowChanged(int row);

    void on_toolButtonAddImages_clicked();
    void on_toolButtonAddFolder_clicked();
    void on_pbAssignImages2Deficiency_clicked();
    void on_toolButtonRemoveImages_clicked();
    void on_toolButtonRemoveAll_clicked();
    void on_toolButtonExportImages_clicked();
    void on_pushButtonStartPhotoEditor_clicked();
    void on_pushButtonEinstellungen_clicked();
    void on_pushButtonSketchSize_clicked();
    void on_pushButtonOk_clicked();
    void on_tableViewImages_clicked(const QModelIndex& index);
    void rowChanged(const QModelIndex& current, const QModelIndex& previous);
    void slotScroll2Row(int row, int column);
    void slotReselectRows(int first, int count);
    void update_header();
    void saveResizedSizes(int logicalIndex, int oldSize, int newSize);
    void actionSave();
    void reject() override;
    void slot_rotateImageLeft();
    void slot_rotateImageRight();
    void slot_flipImage();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<int>& widthList();
    QList<int>& heightList();
    void collectSizes();
    void applySizes();
    void readSizes();
    void writeSizes();
    void fitColumns();
    void placeOrderHint();
    // Shows the picture of a photo row in the preview; false when it has none.
    bool showPhotoOfRow(int row);
    // Loads the stored picture of an image into the preview; false when there is none.
    bool showImage(int imageId);
    void updateEditorButton();
    void selectAfterShowing(int row);
    int photoRowOf(const QModelIndex& index) const;
    // The photo model rows selected in the table, each once, in ascending order.
    QList<int> selectedPhotoRows() const;
    void rotateImage(int angle);
    // Removes the photo rows and shows the row that takes their place.
    void removeRows(const QList<int>& rows, int newRow);
    void offerPhotoAlbum();
    // The folder both ways of the export start in.
    QString exportStartFolder() const;
    void exportOnePhoto(int row);
    void exportPhotos(const QList<int>& rows);

    Ui::MXVImageManagerWidgetClass* ui;
    int m_photoType;
    MXVDocument* m_document = nullptr;
    int m_entryId = 0;
    QPointer<MXVSqlTableModel> m_photoModel;
    // One sort proxy for every binding; it is the table's model while bound.
    QSortFilterProxyModel* m_sortModel = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QPixmap m_preview;
    int m_loadedImageId = 0;
    int m_shownImageId = -1;
    int m_rowToSelect = -1;
    bool m_firstShow = true;
    QList<int> m_columnWidths;
    QList<int> m_rowHeights;
    QList<int> m_columnWidthsDfcy;
    QList<int> m_rowHeightsDfcy;
    QLabel* m_orderHint = nullptr;
};
