/*
 * Manages the photos of one report and one photo type. setEntry binds the table, through a proxy
 * sorted by "pos", to the photo model from PhotoPanelRules; choosing a row loads its picture into
 * the graphics view, and the buttons add, remove, rotate, edit, export and assign photos to
 * deficiencies. Model edits stay pending until submitAllAndFetch writes them, which happens before
 * adding files, on header updates, on accept, reject and close. Column widths and row heights live
 * in two list pairs, one for deficiency photos and one for the rest, gathered from the table on
 * every column resize and read from and written to the settings on show and on OK. m_loadedImageId
 * is the photo whose row was chosen, m_shownImageId the one actually shown (-1 for none); rotation
 * and the editor act only on the shown one.
 */
#include "media/MXVImageManagerWidget.h"

#include "common/BtEventsController.h"
#include "common/CBtSettings.h"
#include "common/ListConversions.h"
#include "common/MXVFileDialog.h"
#include "common/MXVFileExistsDialog.h"
#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "common/WaitCursor.h"
#include "document/ExifDateTaken.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVTableView.h"
#include "media/EntryPhotoType.h"
#include "media/ImageExportName.h"
#include "media/MXVDeficiencyAssignDialog.h"
#include "media/MXVFotoConfigDialog.h"
#include "media/MXVImageEditorWidget.h"
#include "media/MXVImageExportSelectorDialog.h"
#include "media/MXVImageFileFormatDialog.h"
#include "media/MXVSketchSizeDialog.h"
#include "media/PhotoAssignment.h"
#include "media/PhotoImport.h"
#include "media/PhotoPanelRules.h"

#include "ui_MXVImageManagerWidget.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTransform>

#include <algorithm>

// Each key holds a list of integers stored as a string list; the Dfcy pair belongs to deficiency
// photos, the other pair to all other types.
const char* const MXVImageManagerWidget::ColumnsKey = "image_manager/colums";
const char* const MXVImageManagerWidget::RowsKey = "image_manager/rows";
const char* const MXVImageManagerWidget::ColumnsDfcyKey = "image_manager/columsDfcy";
const char* const MXVImageManagerWidget::RowsDfcyKey = "image_manager/rowsDfcy";

namespace {
// The photo row's field holding the id of its stored picture, which getImagePixmap and
// saveImageToFile take.
const QString kImageId = QStringLiteral("photo_image_id");
// The deficiency column of a deficiency photo: model column 9, shown behind the caption.
constexpr int RelationColumn = 9;
// The visual index the deficiency column is moved to on the first showing after a document was
// opened.
constexpr int RelationVisualPosition = 6;
// The date column keeps its width when the columns are fitted.
constexpr int DateColumnWidth = 70;

// Width modes of the table's width map.
constexpr int FixedWidth = 0;
// The percent mode gives a column a share of the table width, the fixed mode a width in pixels.
constexpr int PercentWidth = 2;

// A missing key returns false and leaves the list as it was; otherwise the stored list replaces
// it.
bool readList(const char* key, QList<int>& list)
{
    QVariant value;
    if (!CBtSettings::readValue(QLatin1String(key), value))
        return false;
    list = stringListToIntList(value.toStringList());
    return true;
}
} // namespace

MXVImageManagerWidget::MXVImageManagerWidget(int photoType, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      ui(new Ui::MXVImageManagerWidgetClass), m_photoType(photoType)
{
    ui->setupUi(this);
    // The form's own minimum would let the layout squeeze the button labels.
    layout()->activate();
    // The minimum becomes the larger of the form's and the activated layout's minimum, and the
    // window is then grown to at least that size.
    setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));
    resize(size().expandedTo(minimumSize()));
    MXVTableView* table = ui->tableViewImages;
    table->setAddButtonVisible(false);
    table->setDeleteButtonVisible(false);
    table->setBigviewButtonVisible(false);
    // Photos are only moved, as blocks, inside their table.
    table->setDefaultDropAction(Qt::MoveAction);
    // The table shows photos, not report rows: the report editor's events
    // (go to a row, lock state, per-report layouts) are not for it.
    BtEventsController::instance()->unsubscribeAll(table);

    m_sortModel = new QSortFilterProxyModel(this);
    // With dynamic sorting the proxy re-sorts by "pos" as the model's values change, so a moved
    // photo shows at its new place.
    m_sortModel->setDynamicSortFilter(true);

    m_scene = new QGraphicsScene(this);
    ui->graphicsViewImage->setScene(m_scene);

    // The label lies over the graphics view and is shown in place of a picture when the table has
    // no photos.
    m_orderHint =
        new QLabel(tr("Die Reihenfolge der Bilder\nlässt sich per Drag & Drop ändern,\nindem Sie den "
                      "Eintrag in der Liste\nmit der Maus anklicken\n und an die gewünschte Stelle "
                      "ziehen."),
                   ui->graphicsViewImage);
    m_orderHint->setObjectName(QStringLiteral("labelOrderHint"));
    m_orderHint->setAlignment(Qt::AlignCenter);
    m_orderHint->hide();

    // Only deficiency photos can be assigned to a deficiency, so the button is hidden for every
    // other type.
    ui->pbAssignImages2Deficiency->setVisible(photoType == PhotoDeficiency);
    // The widget stays disabled until setEntry binds a report.
    setEnabled(false);
    // Whether the dialog is accepted or rejected, actionSave writes the pending photo edits.
    connect(this, &QDialog::accepted, this, &MXVImageManagerWidget::actionSave);
    connect(this, &QDialog::rejected, this, &MXVImageManagerWidget::actionSave);
    // Every column resize collects all widths and heights at once, so applySizes later restores
    // what the user set last.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this,
            &MXVImageManagerWidget::saveResizedSizes);
}

MXVImageManagerWidget::~MXVImageManagerWidget()
{
    delete ui;
}

QSortFilterProxyModel* MXVImageManagerWidget::sortModel() const
{
    // Callers get the proxy only while a photo model is bound.
    return m_photoModel ? m_sortModel : nullptr;
}

MXVTableView* MXVImageManagerWidget::tableView() const
{
    return ui->tableViewImages;
}

QString MXVImageManagerWidget::multiSelectHint()
{
    return tr("Hinweis:\nSie können in der Bildertabelle mehrere Bilder auswählen, indem Sie bei gedrückter "
              "Strg-/Shift-Taste auf die Zeilen klicken.");
}

QList<int> MXVImageManagerWidget::columnWidths() const
{
    return m_photoType == PhotoDeficiency ? m_columnWidthsDfcy : m_columnWidths;
}

QList<int> MXVImageManagerWidget::rowHeights() const
{
    return m_photoType == PhotoDeficiency ? m_rowHeightsDfcy : m_rowHeights;
}

QList<int>& MXVImageManagerWidget::widthList()
{
    return m_photoType == PhotoDeficiency ? m_columnWidthsDfcy : m_columnWidths;
}

QList<int>& MXVImageManagerWidget::heightList()
{
    return m_photoType == PhotoDeficiency ? m_rowHeightsDfcy : m_rowHeights;
}

// --- document and report ------------------------------------------------------------------

void MXVImageManagerWidget::slotDocumentOpened(MXVDocument* document)
{
    // A newly opened document drops the old report's models and sets m_firstShow, so the
    // deficiency column is moved again on the next showing.
    m_document = document;
    m_photoModel = nullptr;
    m_sortModel->setSourceModel(nullptr);
    m_entryId = 0;
    m_loadedImageId = 0;
    ui->tableViewImages->setModel(nullptr);
    setEnabled(false);
    clearPreview();
    m_firstShow = true;
}

void MXVImageManagerWidget::slotDocumentClosed(MXVDocument*)
{
    clearPreview();
    ui->tableViewImages->setModel(nullptr);
    setEnabled(false);
    m_document = nullptr;
    m_photoModel = nullptr;
    m_sortModel->setSourceModel(nullptr);
    m_entryId = 0;
    m_loadedImageId = 0;
}

// A row of -1 or a missing report list gives id 0, which makes setEntry unbind the table and
// disable the widget.
void MXVImageManagerWidget::slot_entryWidget_currentRowChanged(int row)
{
    if (!m_document)
        return;
    int entryId = 0;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    if (row >= 0 && entries)
        entryId = entries->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    setEntry(m_photoType, entryId);
}

void MXVImageManagerWidget::setEntry(int photoType, int entryId)
{
    if (!m_document)
        return;
    m_orderHint->hide();
    clearPreview();
    MXVTableView* table = ui->tableViewImages;
    // No report chosen: the table is unbound and the widget disabled, so no button can act on a
    // stale model.
    if (entryId <= 0) {
        m_photoModel = nullptr;
        m_sortModel->setSourceModel(nullptr);
        m_entryId = 0;
        table->setModel(nullptr);
        setEnabled(false);
        ui->pushButtonStartPhotoEditor->setEnabled(false);
        return;
    }
    MXVSqlTableModel* model = PhotoPanelRules::photoModel(m_document, photoType, entryId);
    // Without a model the previous model, report id and table binding stay as they were; only the
    // preview has been cleared.
    if (!model)
        return;
    m_entryId = entryId;
    // The old model's signals are cut so they no longer reach this widget; the connections below
    // are unique, so binding the same model again does not double them.
    if (m_photoModel && m_photoModel != model)
        disconnect(m_photoModel, nullptr, this, nullptr);
    m_photoModel = model;
    // Edits then stay in the model until submitAll, which is why the widget writes them explicitly
    // at several points.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);

    if (m_sortModel->sourceModel() != model)
        m_sortModel->setSourceModel(model);
    m_sortModel->sort(model->fieldIndex(QStringLiteral("pos")), Qt::AscendingOrder);
    table->setModel(m_sortModel);
    table->hideAllColumns();
    // Deficiency photos show their deficiency as the second column, all other types the comment.
    const QString second =
        photoType == PhotoDeficiency ? QStringLiteral("relation_id") : QStringLiteral("comment");
    for (const QString& field :
         {QStringLiteral("caption"), second, QStringLiteral("date"), QStringLiteral("company_id")})
        table->setFieldHidden(field, false);
    // The title names the photo: it gets the largest share.
    table->setFieldColumnWidth(QStringLiteral("caption"), PercentWidth, 45);
    // The three percent columns share 45 + 28 + 27 = 100 percent, with the date column kept at its
    // fixed 70 pixels.
    table->setFieldColumnWidth(second, PercentWidth, 28);
    table->setFieldColumnWidth(QStringLiteral("date"), FixedWidth, DateColumnWidth);
    table->setFieldColumnWidth(QStringLiteral("company_id"), PercentWidth, 27);

    g_changedByUser = true;
    setEnabled(true);

    connect(model, &MXVSqlTableModel::update_header, this, &MXVImageManagerWidget::update_header,
            Qt::UniqueConnection);
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MXVImageManagerWidget::rowChanged, Qt::UniqueConnection);
    // The table itself follows the model's focus and reselection after a drop.
    connect(model, qOverload<int, int>(&MXVSqlTableModel::setItemFocus), this,
            &MXVImageManagerWidget::slotScroll2Row, Qt::UniqueConnection);
    connect(model, &MXVSqlTableModel::reselectRows, this, &MXVImageManagerWidget::slotReselectRows,
            Qt::UniqueConnection);

    // Remembered widths and heights are applied once the new model's columns and rows exist in the
    // view.
    applySizes();
    ui->pushButtonStartPhotoEditor->setEnabled(true);
}

// --- showing --------------------------------------------------------------------------------

void MXVImageManagerWidget::showOrderHint()
{
    placeOrderHint();
    m_orderHint->show();
    m_orderHint->raise();
}

void MXVImageManagerWidget::placeOrderHint()
{
    // The hint covers the whole graphics view, so it has to follow every change of the view's
    // size.
    m_orderHint->setGeometry(ui->graphicsViewImage->rect());
}

void MXVImageManagerWidget::selectAfterShowing(int row)
{
    MXVTableView* table = ui->tableViewImages;
    m_orderHint->hide();
    // Writing reads the rows again, which gives them their default heights.
    if (m_photoModel->isDirty()) {
        m_photoModel->submitAllAndFetch();
        // The remembered heights are put back after the rows were read again.
        applySizes();
    }
    table->gotoRow(row);
    // Any cell of the source row serves to find the view row; column 5 is the one used here.
    const QModelIndex index = m_sortModel->mapFromSource(m_photoModel->index(row, 5));
    if (index.isValid())
        table->scrollTo(index, QAbstractItemView::PositionAtCenter);
    clearPreview();
    // Reselecting the row also loads its picture, since m_loadedImageId is set from that row
    // there.
    slotReselectRows(row, 1);
    table->slotSetItemFocus(row, 1);
}

void MXVImageManagerWidget::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Stored sizes replace the remembered ones only when the settings hold them, and are applied
    // before the rows are selected.
    readSizes();
    applySizes();
    clearPreview();

    if (m_photoModel) {
        m_photoModel->fetchAll();
        // A row set to be selected is used once and reset to -1, so the next showing starts at the
        // first photo again.
        if (m_rowToSelect != -1) {
            selectAfterShowing(m_rowToSelect);
            m_rowToSelect = -1;
        } else if (m_photoModel->rowCount() > 0) {
            selectAfterShowing(0);
        } else {
            showOrderHint();
            // Nothing is loaded, so the first photo that arrives later is treated as new by
            // rowChanged.
            m_loadedImageId = 0;
        }
    }
    updateEditorButton();

    // Once per opened document the deficiency column (model column 9) is moved to visual position
    // 6; collecting afterwards makes the new widths the remembered ones.
    if (m_photoType == PhotoDeficiency && m_firstShow && m_photoModel) {
        QHeaderView* header = ui->tableViewImages->horizontalHeader();
        header->moveSection(header->visualIndex(RelationColumn), RelationVisualPosition);
        ui->tableViewImages->adjustColumnWidths();
        m_firstShow = false;
        collectSizes();
    }
    fitColumns();

    // The assign button is enabled only when the report has at least one deficiency; without a
    // report it stays disabled.
    bool deficiencies = false;
    if (m_document && m_entryId > 0) {
        if (MXVSqlTableModel* model = m_document->modelEntryDfcy(m_entryId)) {
            model->fetchAll();
            deficiencies = model->rowCount() > 0;
        }
    }
    ui->pbAssignImages2Deficiency->setEnabled(deficiencies);
}

void MXVImageManagerWidget::updateEditorButton()
{
    ui->pushButtonStartPhotoEditor->setEnabled(!m_preview.isNull() && m_shownImageId != -1);
}

// --- remembered sizes ---------------------------------------------------------------------

void MXVImageManagerWidget::collectSizes()
{
    MXVTableView* table = ui->tableViewImages;
    QAbstractItemModel* model = table->model();
    // Sizes are read from the table's own model, the sort proxy, so they follow the visual rows.
    if (!model)
        return;
    // An empty model leaves the remembered lists untouched instead of emptying them.
    if (model->columnCount() > 0) {
        QList<int> widths;
        for (int column = 0; column < model->columnCount(); ++column)
            widths << table->columnWidth(column);
        // widthList returns the active list by reference, so this replaces either the deficiency
        // widths or the other ones.
        widthList() = widths;
    }
    if (model->rowCount() > 0) {
        QList<int> heights;
        for (int row = 0; row < model->rowCount(); ++row)
            heights << table->rowHeight(row);
        heightList() = heights;
    }
}

void MXVImageManagerWidget::applySizes()
{
    MXVTableView* table = ui->tableViewImages;
    QAbstractItemModel* model = table->model();
    if (!model)
        return;
    // Each width set is collected at once (sectionResized): apply what was remembered before.
    const QList<int> widths = widthList();
    const QList<int> heights = heightList();
    // Only as many entries are applied as both the list and the model have; a list longer than the
    // model's columns is cut short.
    for (int i = 0; i < widths.size() && i < model->columnCount(); ++i)
        table->setColumnWidth(i, widths.at(i));
    for (int i = 0; i < heights.size() && i < model->rowCount(); ++i)
        table->setRowHeight(i, heights.at(i));
}

void MXVImageManagerWidget::readSizes()
{
    const bool deficiency = m_photoType == PhotoDeficiency;
    // The key pair is chosen by photo type so that deficiency tables, which show a different
    // column set, keep their own sizes.
    readList(deficiency ? ColumnsDfcyKey : ColumnsKey, widthList());
    readList(deficiency ? RowsDfcyKey : RowsKey, heightList());
}

void MXVImageManagerWidget::writeSizes()
{
    // The view's current sizes are collected first, so what is written is what the user sees now.
    collectSizes();
    const bool deficiency = m_photoType == PhotoDeficiency;
    CBtSettings::writeValue(QLatin1String(deficiency ? ColumnsDfcyKey : ColumnsKey),
                            intListToStringList(widthList()));
    CBtSettings::writeValue(QLatin1String(deficiency ? RowsDfcyKey : RowsKey),
                            intListToStringList(heightList()));
}

void MXVImageManagerWidget::saveResizedSizes(int, int, int)
{
    collectSizes();
}

void MXVImageManagerWidget::update_header()
{
    if (!m_photoModel)
        return;
    // Sizes are collected before writing, since reading the rows again gives them default heights,
    // and are then applied back.
    collectSizes();
    m_photoModel->submitAllAndFetch();
    applySizes();
}

void MXVImageManagerWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void MXVImageManagerWidget::fitColumns()
{
    MXVTableView* table = ui->tableViewImages;
    QAbstractItemModel* model = table->model();
    if (!model)
        return;
    if (m_photoType == PhotoDeficiency) {
        // For deficiency photos the second-to-last remembered width is reset to the date column's
        // fixed width before fitting.
        if (m_columnWidthsDfcy.size() >= 2)
            m_columnWidthsDfcy[m_columnWidthsDfcy.size() - 2] = DateColumnWidth;
    } else {
        table->horizontalHeader()->setStretchLastSection(false);
    }
    // Without remembered widths the view's current ones become the base for fitting.
    if (widthList().isEmpty())
        collectSizes();
    // The room left for columns: table width minus the row header, the vertical scroll bar and 2
    // pixels, for example 800 − 30 − 17 − 2 = 751.
    const int tableWidth =
        table->width() - table->verticalHeader()->width() - table->verticalScrollBar()->width() - 2;
    // A column keeps the room of its header text ("Mängelbeschreibung").
    QList<int> minimums;
    for (int column = 0; column < model->columnCount(); ++column)
        minimums << (table->isColumnHidden(column) ? 0 : table->textWidth(column));
    const QList<int> fitted =
        PhotoPanelRules::fittedWidths(widthList(), model->columnCount(), tableWidth, minimums);
    // An empty result leaves the column widths alone; otherwise the fitted widths are applied and
    // remembered.
    if (!fitted.isEmpty()) {
        for (int i = 0; i < fitted.size(); ++i)
            table->setColumnWidth(i, fitted.at(i));
        collectSizes();
    }
    // With no picture the hint is resized with the view, otherwise the picture is scaled to the
    // view again.
    if (m_preview.isNull())
        placeOrderHint();
    else
        ui->graphicsViewImage->fitInView(m_scene->sceneRect(), Qt::KeepAspectRatio);
}

// --- preview ----------------------------------------------------------------------------------

void MXVImageManagerWidget::clearPreview()
{
    // m_loadedImageId is left as it is, so a click on the same row does not reload the picture
    // unless a caller resets it.
    m_orderHint->hide();
    m_scene->clear();
    m_preview = QPixmap();
    m_shownImageId = -1;
    ui->pushButtonStartPhotoEditor->setEnabled(false);
}

bool MXVImageManagerWidget::showImage(int imageId)
{
    if (!m_document)
        return false;
    const QPixmap picture = m_document->getImagePixmap(imageId);
    // A picture that cannot be loaded leaves the scene, preview and shown id untouched.
    if (picture.isNull())
        return false;
    m_scene->clear();
    m_preview = picture;
    m_shownImageId = imageId;
    m_scene->addPixmap(m_preview);
    // The scene is exactly the picture, so fitInView scales the whole picture into the view,
    // keeping its aspect ratio.
    m_scene->setSceneRect(m_preview.rect());
    ui->graphicsViewImage->fitInView(m_scene->sceneRect(), Qt::KeepAspectRatio);
    return true;
}

bool MXVImageManagerWidget::showPhotoOfRow(int row)
{
    // Rows outside the model, or no bound model, show nothing and return false.
    if (!m_photoModel || row < 0 || row >= m_photoModel->rowCount())
        return false;
    return showImage(m_photoModel->dataByRow(row, kImageId, Qt::EditRole).toInt());
}

int MXVImageManagerWidget::photoRowOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    // View indexes go through the proxy to the model row; indexes of any other model give -1.
    if (index.model() == m_sortModel)
        return m_sortModel->mapToSource(index).row();
    if (index.model() == m_photoModel)
        return index.row();
    return -1;
}

void MXVImageManagerWidget::rowChanged(const QModelIndex& current, const QModelIndex&)
{
    const int row = photoRowOf(current);
    if (row < 0 || !m_photoModel)
        return;
    m_orderHint->hide();
    const int imageId = m_photoModel->dataByRow(row, kImageId, Qt::EditRole).toInt();
    // A row holding the picture already loaded is not reloaded; the editor button is enabled
    // either way unless loading fails.
    if (imageId != m_loadedImageId) {
        clearPreview();
        m_loadedImageId = imageId;
        if (!showPhotoOfRow(row))
            return;
    }
    ui->pushButtonStartPhotoEditor->setEnabled(true);
}

void MXVImageManagerWidget::on_tableViewImages_clicked(const QModelIndex& index)
{
    m_orderHint->hide();
    const int row = photoRowOf(index);
    if (row < 0 || !m_photoModel)
        return;
    const int imageId = m_photoModel->dataByRow(row, kImageId, Qt::EditRole).toInt();
    // A click on the row whose picture is loaded changes nothing.
    if (imageId == m_loadedImageId)
        return;
    clearPreview();
    m_loadedImageId = imageId;
    showPhotoOfRow(row);
}

void MXVImageManagerWidget::slotReselectRows(int first, int count)
{
    if (!m_photoModel)
        return;
    MXVTableView* table = ui->tableViewImages;
    QItemSelectionModel* selection = table->selectionModel();
    // Rows first to first + count − 1 are added to the selection through the proxy; rows selected
    // before stay selected.
    for (int row = first; selection && row < first + count; ++row) {
        const QModelIndex index = m_sortModel->mapFromSource(m_photoModel->index(row, 5));
        if (index.isValid())
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    m_orderHint->hide();
    // For a first row outside the model the selection is still made, but no picture is loaded.
    if (first < 0 || first >= m_photoModel->rowCount())
        return;
    m_loadedImageId = m_photoModel->dataByRow(first, kImageId, Qt::EditRole).toInt();
    if (showPhotoOfRow(first))
        ui->pushButtonStartPhotoEditor->setEnabled(true);
}

void MXVImageManagerWidget::slotScroll2Row(int row, int column)
{
    if (!m_photoModel)
        return;
    // Pending edits are written and the rows read again before the view moves to the row.
    m_photoModel->submitAllAndFetch();
    MXVTableView* table = ui->tableViewImages;
    table->gotoRow(row);
    const QModelIndex index = m_sortModel->mapFromSource(m_photoModel->index(row, column));
    if (index.isValid())
        table->scrollTo(index, QAbstractItemView::PositionAtCenter);
    clearPreview();
}

// --- rotation and editing ---------------------------------------------------------------------

void MXVImageManagerWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is offered only while a picture is shown, since rotating needs the shown picture.
    if (m_preview.isNull())
        return;
    QMenu menu(this);
    menu.addAction(tr("Bild um 90° nach links drehen"), this, &MXVImageManagerWidget::slot_rotateImageLeft);
    menu.addAction(tr("Bild um 90° nach rechts drehen"), this, &MXVImageManagerWidget::slot_rotateImageRight);
    menu.addAction(tr("Bild um 180° drehen"), this, &MXVImageManagerWidget::slot_flipImage);
    menu.exec(event->globalPos());
}

void MXVImageManagerWidget::slot_rotateImageLeft()
{
    // A quarter turn to the left is a 270° turn to the right.
    rotateImage(270);
}

void MXVImageManagerWidget::slot_rotateImageRight()
{
    rotateImage(90);
}

void MXVImageManagerWidget::slot_flipImage()
{
    rotateImage(180);
}

void MXVImageManagerWidget::rotateImage(int angle)
{
    if (!m_document || m_preview.isNull() || m_shownImageId == -1)
        return;
    const int imageId = m_shownImageId;
    const QPixmap turned = m_preview.transformed(QTransform().rotate(angle), Qt::FastTransformation);
    // The turned picture is stored in the document and then loaded again from there, so the
    // preview shows what was stored.
    m_document->replaceImage(imageId, turned, false);
    clearPreview();
    if (showImage(imageId))
        ui->pushButtonStartPhotoEditor->setEnabled(true);
}

void MXVImageManagerWidget::on_pushButtonStartPhotoEditor_clicked()
{
    if (!m_document || m_preview.isNull() || m_shownImageId == -1)
        return;
    const int imageId = m_shownImageId;
    // The editor gets its own copy of the picture, entry id 0 and photo type 0; the shown image id
    // tells it which picture to replace.
    MXVImageEditorWidget editor(m_document, imageId, 0, m_preview.copy(), 0, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    clearPreview();
    // Only an accepted edit reloads the picture from the document, which then holds the edited
    // version.
    if (showImage(imageId))
        ui->pushButtonStartPhotoEditor->setEnabled(true);
}

void MXVImageManagerWidget::on_pushButtonEinstellungen_clicked()
{
    MXVFotoConfigDialog dialog(this);
    dialog.exec();
}

void MXVImageManagerWidget::on_pushButtonSketchSize_clicked()
{
    MXVSketchSizeDialog dialog(this);
    dialog.exec();
}

// --- removal ----------------------------------------------------------------------------------

void MXVImageManagerWidget::keyPressEvent(QKeyEvent* event)
{
    // Delete removes the selected photos; every other key keeps the dialog's default handling.
    if (event->key() == Qt::Key_Delete) {
        on_toolButtonRemoveImages_clicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MXVImageManagerWidget::on_toolButtonRemoveImages_clicked()
{
    if (!m_photoModel)
        return;
    const int currentRow = photoRowOf(ui->tableViewImages->currentIndex());
    const QList<int> rows = selectedPhotoRows();
    const int n = rows.size();
    // With no selected rows nothing is asked or removed.
    if (n == 0)
        return;
    const QString text = n == 1 ? tr("Sie haben 1 Bild zum Löschen ausgewählt.\nSoll dieses Bild tatsächlich "
                                     "gelöscht werden?")
                                : tr("Sie haben %1 Bilder zum Löschen ausgewählt.\nSollen diese Bilder "
                                     "tatsächlich gelöscht werden?")
                                      .arg(n);
    if (MXVMessageBox::question(nullptr, tr("Bild löschen"), text, QMessageBox::Ok | QMessageBox::Abort) !=
        QMessageBox::Ok)
        return;
    // The row to show afterwards moves up by the number removed and stops at 0: current row 5 with
    // 3 photos removed gives row 2, and current row −1 gives 0.
    removeRows(rows, std::max(currentRow - n, 0));
}

QList<int> MXVImageManagerWidget::selectedPhotoRows() const
{
    QList<int> rows;
    QItemSelectionModel* selection = ui->tableViewImages->selectionModel();
    if (!selection || !m_photoModel)
        return rows;
    // Rows are gathered from every selection range and mapped to model rows; a row met in several
    // ranges is kept once, and the list is sorted ascending.
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int viewRow = range.top(); viewRow <= range.bottom(); ++viewRow) {
            const int row = photoRowOf(m_sortModel->index(viewRow, 0));
            if (row >= 0 && !rows.contains(row))
                rows << row;
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MXVImageManagerWidget::on_toolButtonRemoveAll_clicked()
{
    if (!m_photoModel)
        return;
    if (MXVMessageBox::question(nullptr, tr("Alle Bilder löschen"),
                                tr("Sollen tatsächlich ALLE Bilder gelöscht werden?"),
                                QMessageBox::Ok | QMessageBox::Abort) != QMessageBox::Ok)
        return;
    g_changedByUser = true;
    // All rows are fetched first so that every photo of the report is removed, not only those
    // loaded so far.
    m_photoModel->fetchAll();
    QList<int> rows;
    for (int row = 0; row < m_photoModel->rowCount(); ++row)
        rows << row;
    // A new row of −1 tells removeRows that no row is left to show.
    removeRows(rows, -1);
}

void MXVImageManagerWidget::removeRows(const QList<int>& rows, int newRow)
{
    WaitCursorGuard wait;
    MXVSqlTableModel* deficiencies = nullptr;
    // For deficiency photos the report's deficiency model goes along to the removal; for all other
    // types it stays null.
    if (m_document && m_photoType == PhotoDeficiency)
        deficiencies = m_document->modelEntryDfcy(m_entryId);
    QSqlError error;
    const bool removed = PhotoPanelRules::removePhotos(m_document, m_photoModel, deficiencies, rows, &error);
    // The wait cursor ends before any message box is shown.
    wait.stop();
    if (!removed) {
        clearPreview();
        showSqlError(error, QStringLiteral("MXVImageManagerWidget"), QStringLiteral("removePhotos"),
                     __LINE__);
        return;
    }
    if (newRow < 0) {
        // Everything is gone.
        clearPreview();
        return;
    }
    MXVTableView* table = ui->tableViewImages;
    table->gotoRow(newRow);
    const QModelIndex index = m_sortModel->index(newRow, 0);
    if (index.isValid())
        table->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The loaded id is reset so the picture of the row now shown is loaded afresh.
    m_loadedImageId = 0;
    clearPreview();
    slotReselectRows(newRow, 1);
    table->slotSetItemFocus(newRow, 1);
}

// --- closing ---------------------------------------------------------------------------------

void MXVImageManagerWidget::on_pushButtonOk_clicked()
{
    setWindowState(Qt::WindowNoState);
    // Sizes are written before accept, which runs actionSave and so submits the model and clears
    // the preview; the album offer comes last.
    writeSizes();
    accept();
    g_changedByUser = true;
    offerPhotoAlbum();
}

void MXVImageManagerWidget::actionSave()
{
    if (!m_document || !m_photoModel || m_entryId <= 0)
        return;
    clearPreview();
    m_photoModel->submitAllAndFetch();
    // Re-sorting after the write keeps the view's order equal to the stored "pos" values.
    m_sortModel->sort(m_photoModel->fieldIndex(QStringLiteral("pos")), Qt::AscendingOrder);
}

void MXVImageManagerWidget::reject()
{
    QDialog::reject();
}

void MXVImageManagerWidget::closeEvent(QCloseEvent* event)
{
    setWindowState(Qt::WindowNoState);
    // Closing by the window frame also writes the pending photo edits.
    if (m_photoModel)
        m_photoModel->submitAllAndFetch();
    event->accept();
}

// --- photo album offer -------------------------------------------------------------------------

int MXVImageManagerWidget::countAllPhotos() const
{
    if (!m_document || !m_document->modelEntryAll())
        return 0;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    entries->fetchAll();
    // The ids of all reports of the diary are gathered and their photos counted in the database.
    QSet<int> reportIds;
    for (int row = 0; row < entries->rowCount(); ++row)
        reportIds.insert(entries->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt());
    return PhotoPanelRules::countDiaryPhotos(*MXVDocument::getDatabase(), reportIds);
}

void MXVImageManagerWidget::offerPhotoAlbum()
{
    // Without the upload there is nothing to offer, and no flag is spent.
    if (!m_document || !g_mainWindow || !g_mainWindow->canUploadPhotoAlbum())
        return;
    // Once the second flag is set the offer is never made again for this diary.
    if (m_document->getImageUploadAdvertisingMessage2Shown() != 0)
        return;
    const int count = countAllPhotos();
    // The count and the first flag decide the case; None shows nothing, the other two cases mark
    // their flags before the message is shown.
    switch (PhotoPanelRules::albumOffer(count, m_document->getImageUploadAdvertisingMessage1Shown() != 0,
                                        false)) {
    case PhotoPanelRules::AlbumOffer::None:
        return;
    case PhotoPanelRules::AlbumOffer::BothShown:
        m_document->setImageUploadAdvertisingMessage1Shown();
        m_document->setImageUploadAdvertisingMessage2Shown();
        break;
    case PhotoPanelRules::AlbumOffer::FirstShown:
        m_document->setImageUploadAdvertisingMessage1Shown();
        break;
    }
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = tr("Kostenloser Harventis Speicher");
    request.text =
        tr("Sie haben dem Rivuvoroziz bereits %1 Bilder hinzugefügt. Möchten Sie ein Fotoalbum ins Internet "
           "hochladen, um Ihr Projekt für andere sichtbar zu machen?\nHarventis stellt ihnen kostenlosen "
           "Speicher "
           "zur Verfügung. Sie müssen sich hierzu nicht anmelden, der Upload startet sofort nach Bestätigen "
           "des "
           "Upload-Dialoges und Sie erhalten anschließend einen Link auf Ihr Fotoalbum.\n\nHinweis: Ihre "
           "Fotos "
           "sind dann öffentlich zugänglich, langfristig sollten Sie daher Ihren eigenen Speicher verwenden.")
            .arg(count);
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Ok, tr("Fotoalbum jetzt hochladen"));
    request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    // The upload starts only when the user picks the upload button.
    if (MXVMessageBox::show(this, request) == QMessageBox::Ok)
        g_mainWindow->uploadPhotoAlbum();
}

// --- adding photos -----------------------------------------------------------------------------

QDateTime MXVImageManagerWidget::exifDateTaken(const QString& path)
{
    return ExifDateTaken::read(path);
}

void MXVImageManagerWidget::on_toolButtonAddImages_clicked()
{
    const QStringList paths = getOpenFileNames4Purpose(
        this, tr("Fotos auswählen"), QString(), tr("Fotos (*.png *.jpg  *.jpeg *.bmp *.gif *.tif *.tiff)"),
        nullptr, QFileDialog::Options(), FileDialogPurposeImageAdd);
    if (paths.isEmpty())
        return;
    addFiles(paths);
    g_changedByUser = true;
}

void MXVImageManagerWidget::on_toolButtonAddFolder_clicked()
{
    const QString folder = getExistingDirectory4Purpose(
        this, tr("Fotos-Ordner wählen"), QFileDialog::ShowDirsOnly, FileDialogPurposeImageAddDirectory);
    // A cancelled folder choice adds nothing; only the files PhotoImport lists as pictures of the
    // folder are added.
    if (folder.isEmpty())
        return;
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : PhotoImport::imageFilesOfFolder(folder))
        paths << dir.filePath(name);
    addFiles(paths);
}

void MXVImageManagerWidget::addFiles(const QStringList& paths)
{
    // Files can be added only while a document and a report are bound.
    if (!m_document || !m_photoModel || m_entryId <= 0)
        return;
    WaitCursorGuard wait;
    // What the table holds is in the diary before the first file is read.
    m_photoModel->submitAllAndFetch();
    const PhotoImport::Result result = PhotoImport::addFiles(m_document, m_photoType, m_entryId, paths);

    const int count = m_photoModel->rowCount();
    m_photoModel->submitAllAndFetch();
    clearPreview();
    // New rows follow the existing ones: 4 photos before and 3 added give a count of 7 and the
    // first new row 4.
    const int firstNew = count - result.newRows.size();
    wait.stop();

    // Any portrait photo in the batch brings one hint about the aspect ratio.
    if (result.portrait) {
        MXVMessageBox::information(
            this, tr("Bilder Import"),
            tr("Bitte nehmen Sie nur dann Fotos im Hochformat auf, wenn das Motiv es nicht anders zulässt. "
               "Die "
               "beste Platzausnutzung im Bericht erreichen Sie mit Fotos im Querformat. Hochformate mit "
               "Seitenverhältnissen größer 4:3 können aus Platzgründen zugeschnitten werden."),
            QMessageBox::Ok);
    }
    bool showFirst = true;
    // New deficiency photos are offered for assignment at once when the report has deficiencies;
    // without a deficiency model no new row is shown.
    if (m_photoType == PhotoDeficiency) {
        MXVSqlTableModel* deficiencies = m_document->modelEntryDfcy(m_entryId);
        if (!deficiencies) {
            showFirst = false;
        } else {
            deficiencies->fetchAll();
            if (deficiencies->rowCount() > 0 && !result.newRows.isEmpty())
                assignRowsToDeficiency(result.newRows, true);
        }
    }
    if (showFirst && !result.newRows.isEmpty()) {
        MXVTableView* table = ui->tableViewImages;
        table->gotoRow(firstNew);
        if (table->currentIndex().isValid())
            table->scrollTo(table->currentIndex(), QAbstractItemView::PositionAtCenter);
        // The first new photo is loaded only when nothing was loaded or no picture is shown;
        // resetting the loaded id makes rowChanged load it.
        if (m_loadedImageId == 0 || m_preview.isNull()) {
            m_loadedImageId = 0;
            rowChanged(table->currentIndex(), QModelIndex());
        }
        if (!m_preview.isNull() && m_shownImageId != -1)
            ui->pushButtonStartPhotoEditor->setEnabled(true);
    }
    // Files that could not be added are listed one per line.
    if (!result.notAdded.isEmpty()) {
        MXVMessageBox::warning(this, tr("Bilder Import"),
                               tr("Folgende Dateien konnten nicht hinzugefügt werden:\n") +
                                   result.notAdded.join(QLatin1Char('\n')));
    }
}

// --- assigning photos to a deficiency ----------------------------------------------------------

void MXVImageManagerWidget::on_pbAssignImages2Deficiency_clicked()
{
    const QList<int> rows = selectedPhotoRows();
    if (rows.isEmpty()) {
        MXVMessageBox::warning(this, tr("Bilder einem Mangel zuordnen"),
                               tr("Sie haben kein Bild ausgewählt!"));
        return;
    }
    assignRowsToDeficiency(rows, false);
}

int MXVImageManagerWidget::assignPhotoToDeficiency(MXVSqlTableModel* deficiencyModel, int photoId,
                                                   int deficiencyId)
{
    // A result of 0 counts as a successful assignment.
    return PhotoAssignment::assignPhotoToDeficiency(deficiencyModel, m_photoModel, photoId, deficiencyId);
}

void MXVImageManagerWidget::assignRowsToDeficiency(const QList<int>& rows, bool imported)
{
    if (!m_document || !m_photoModel)
        return;
    MXVSqlTableModel* deficiencies = m_document->modelEntryDfcy(m_entryId);
    if (!deficiencies)
        return;
    deficiencies->fetchAll();
    const int count = deficiencies->rowCount();
    const QString title = tr("Bilder einem Mangel zuordnen");
    // Without deficiencies the user is told why nothing can be assigned.
    if (count == 0) {
        MXVMessageBox::warning(this, title,
                               tr("Sie können die ausgewählten Bilder keinem Mangel zuordnen, da der "
                                  "Bautagesbericht keinen Mangel enthält."));
        return;
    }
    // The multi-select hint is shown only when a single photo is selected.
    const QString hint = rows.size() == 1 ? multiSelectHint() : QString();
    int deficiencyId = -1;
    // With one deficiency a yes or no question suffices; with several the user picks one in the
    // assign dialog.
    if (count == 1) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Question;
        request.title = title;
        request.text =
            tr("Sollen die Bilder dem Mangel \n'%1'\n zugeordnet werden?")
                .arg(deficiencies->dataByRow(0, QStringLiteral("description"), Qt::EditRole).toString());
        request.informativeText = hint;
        request.buttons = QMessageBox::Ok | QMessageBox::Abort;
        if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
            return;
        deficiencyId = deficiencies->dataByRow(0, QStringLiteral("id"), Qt::EditRole).toInt();
    } else {
        MXVDeficiencyAssignDialog dialog(m_document, m_entryId, imported, hint, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        deficiencyId = dialog.selectedDeficiencyId();
    }

    int done = 0;
    for (int row : rows) {
        const int photoId = m_photoModel->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
        if (assignPhotoToDeficiency(deficiencies, photoId, deficiencyId) == 0)
            ++done;
    }
    // Both models are written once, and only when at least one photo was assigned.
    if (done > 0) {
        m_photoModel->submitAllAndFetch();
        deficiencies->submitAllAndFetch();
    }
    // A warning follows when any photo could not be assigned, even if others were.
    if (done < rows.size())
        MXVMessageBox::warning(this, title,
                               tr("Es konnten nicht alle ausgewählten Bilder dem Mangel zugeordnet werden."));
}

// --- export of selected photos -----------------------------------------------------------------

QString MXVImageManagerWidget::exportFileName(const QString& diaryPath, int row) const
{
    QString number;
    QString userId;
    MXVAllEntryTableModel* reports = m_document ? m_document->modelEntryAll() : nullptr;
    if (reports) {
        // When the report is not in the list, number and user id stay empty and the name is built
        // without them.
        const int reportRow = reports->rowById(m_entryId);
        if (reportRow >= 0) {
            number =
                reports->dataByRow(reportRow, QStringLiteral("number"), Qt::EditRole).toString().trimmed();
            userId =
                reports->dataByRow(reportRow, QStringLiteral("user_id"), Qt::EditRole).toString().trimmed();
        }
    }
    const int photoId =
        m_photoModel ? m_photoModel->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt() : 0;
    return ImageExportName::fileName(diaryPath, number, userId, photoId, m_photoType);
}

QString MXVImageManagerWidget::completeExportFileName(const QString& fileName, const QString& selectedFilter)
{
    // The chosen filter's index picks the suffix; a filter not in the list leaves the name
    // unchanged.
    const int format = ImageExportName::filters().indexOf(selectedFilter);
    if (format < 0)
        return fileName;
    const QString suffix = ImageExportName::suffixes().at(format);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString current = dot < 0 ? QString() : fileName.mid(dot + 1);
    // Only the text after the last dot is compared, case-sensitive: with suffix "x", "plan.x" is
    // kept and "plan.X" becomes "plan.X.x".
    if (current == suffix)
        return fileName;
    const QString completed = fileName + QLatin1Char('.') + suffix;
    // The file dialog checked only the name as typed, so an existing completed name is asked about
    // here; Cancel returns an empty name, which the caller treats as giving up.
    if (!QFileInfo::exists(completed))
        return completed;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Warning;
    request.title = tr("Bilder Export");
    request.text = tr("Die Datei\n%1\nexistiert bereits.\n").arg(completed);
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.defaultButton = QMessageBox::Ok;
    request.buttonTexts = {{QMessageBox::Ok, tr("Datei ersetzen")}, {QMessageBox::Cancel, tr("Abbrechen")}};
    if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
        return QString();
    return completed;
}

void MXVImageManagerWidget::setImageExportPath(const QString& folder)
{
    // An empty folder is not stored, so the previous export folder stays the start of the next
    // choice.
    if (!folder.isEmpty())
        CBtSettings::writeValue(QLatin1String(ImageExportName::ExportPathKey), folder);
}

QString MXVImageManagerWidget::exportStartFolder() const
{
    const QString diaryPath = m_document ? m_document->filepath() : QString();
    return MXVImageExportSelectorDialog::getDefaultExportFolder(
        diaryPath.isEmpty() ? QString() : QFileInfo(diaryPath).absolutePath());
}

void MXVImageManagerWidget::on_toolButtonExportImages_clicked()
{
    const QList<int> rows = selectedPhotoRows();
    if (rows.isEmpty()) {
        MXVMessageBox::warning(this, tr("Bilder Export"), tr("Sie haben kein Bild ausgewählt!"));
        return;
    }
    if (!m_document)
        return;
    // One photo gets a save dialog with a proposed name, several get a format and a folder.
    if (rows.size() == 1)
        exportOnePhoto(rows.first());
    else
        exportPhotos(rows);
}

void MXVImageManagerWidget::exportOnePhoto(int row)
{
    const QString proposal =
        exportStartFolder() + QLatin1Char('/') + exportFileName(m_document->filepath(), row);
    QString selectedFilter;
    const QString chosen = getSaveFileName4Purpose(
        this, tr("Bild exportieren"), proposal, ImageExportName::filters().join(QStringLiteral(";;")),
        &selectedFilter, QFileDialog::Options(), FileDialogPurposeNone);
    if (chosen.isEmpty())
        return;
    const QString file = completeExportFileName(chosen, selectedFilter);
    if (file.isEmpty())
        return;
    // The chosen folder becomes the start of the next export before the picture is written.
    setImageExportPath(QFileInfo(file).absolutePath());
    const int imageId = m_photoModel->dataByRow(row, kImageId, Qt::EditRole).toInt();
    QString refusal;
    // A non-zero result means the picture was not written; the document's own reason is shown when
    // it gave one.
    if (m_document->saveImageToFile(imageId, file, &refusal) != 0)
        MXVMessageBox::critical(this, tr("Bilder Export"),
                                refusal.isEmpty() ? tr("Fehler beim Export der Datei\n%1").arg(file)
                                                  : refusal);
}

void MXVImageManagerWidget::exportPhotos(const QList<int>& rows)
{
    MXVImageFileFormatDialog formatDialog(this);
    // The format dialog has only an OK button, so its code is used however it was left.
    formatDialog.exec();
    const QString extension = ImageExportName::extension(formatDialog.getFileFormat());

    const QString chosen =
        getExistingSubDirectory4Purpose(this, tr("Export-Ordner wählen"), exportStartFolder(),
                                        QFileDialog::ShowDirsOnly, FileDialogPurposeNone);
    // A null result means the folder choice was cancelled and nothing is written.
    if (chosen.isNull())
        return;
    const QString folder = QDir::fromNativeSeparators(chosen);
    setImageExportPath(folder);

    const QString title = tr("Bilder Export");
    const QString diaryPath = m_document->filepath();
    WaitCursorGuard wait;
    // Once "for all" is ticked, every later existing file is replaced (after an accepted ask) or
    // skipped (after a declined ask) without asking again.
    bool replaceAll = false;
    bool keepAll = false;
    int exported = 0;
    // The rows are written from the highest row to the lowest.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        const QString name = exportFileName(diaryPath, row);
        const QString target = folder + QLatin1Char('/') + name + extension;
        if (!replaceAll && QFileInfo::exists(target)) {
            if (keepAll)
                continue;
            MXVFileExistsDialog ask(
                this, title,
                tr("Es existiert bereits eine Datei\n%1\nim Zielordner.\nMöchten Sie die Datei ersetzen?")
                    .arg(name));
            if (ask.exec() == QDialog::Accepted) {
                replaceAll = ask.isForAll();
            } else {
                keepAll = ask.isForAll();
                continue;
            }
        }
        const int imageId = m_photoModel->dataByRow(row, kImageId, Qt::EditRole).toInt();
        QString refusal;
        if (m_document->saveImageToFile(imageId, target, &refusal) != 0)
            MXVMessageBox::critical(this, title,
                                    refusal.isEmpty() ? tr("Fehler beim Export der Datei\n%1").arg(target)
                                                      : refusal);
        else
            ++exported;
    }
    wait.stop();
    // The summary counts only the pictures actually written, skipped and failed ones excluded.
    MXVMessageBox::information(this, title,
                               exported < 1 ? tr("Es wurden keine Bilder exportiert.")
                                            : tr("%1 Bilder wurden exportiert.").arg(exported));
}
