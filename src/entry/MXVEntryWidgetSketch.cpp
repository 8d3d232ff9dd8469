// The photo and sketch buttons: a photo button asks for the photo panel of its
// category; a sketch button draws a new sketch for the shown report in the
// sketch editor and announces the new photo, so the photo panel can show it.

#include "entry/MXVEntryWidget.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <utility>

namespace {
MXVEntryWidget::SketchEditorRunner& sketchEditorRunner()
{
    static MXVEntryWidget::SketchEditorRunner runner;
    return runner;
}

// The row of the photo that shows the image; -1 when none does.
int rowOfImage(MXVSqlTableModel* model, int imageId)
{
    model->fetchAll();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->dataByRow(row, QStringLiteral("photo_image_id"), Qt::EditRole).toInt() == imageId)
            return row;
    return -1;
}
} // namespace

void MXVEntryWidget::setSketchEditorRunner(SketchEditorRunner runner)
{
    sketchEditorRunner() = std::move(runner);
}

void MXVEntryWidget::createSketch(int photoType)
{
    if (!m_document || !sketchEditorRunner())
        return;
    const int entryId = currentEntryId();
    const int imageId = sketchEditorRunner()(this, m_document, entryId, photoType);
    if (imageId == -1)
        return;
    MXVSqlTableModel* model = nullptr;
    if (photoType == 1)
        model = m_document->modelEntryPhoto1(entryId);
    else if (photoType == 2)
        model = m_document->modelEntryPhoto2(entryId);
    else if (photoType == 3)
        model = m_document->modelEntryPhoto3(entryId);
    if (!model)
        return;
    const int row = rowOfImage(model, imageId);
    if (photoType == 1)
        emit displayPhotos1(row);
    else if (photoType == 2)
        emit displayPhotos2(row);
    else
        emit displayPhotos3(row);
}

void MXVEntryWidget::on_pushButtonPhotos1_clicked()
{
    emit displayPhotos1(-1);
}

void MXVEntryWidget::on_pushButtonPhotos2_clicked()
{
    emit displayPhotos2(-1);
}

void MXVEntryWidget::on_pushButtonPhotos3_clicked()
{
    emit displayPhotos3(-1);
}

void MXVEntryWidget::on_pushButtonPhotos4_clicked()
{
    emit displayPhotos4(-1);
}

void MXVEntryWidget::on_pushButtonPhotos5_clicked()
{
    emit displayPhotos5(-1);
}

void MXVEntryWidget::on_pushButtonSketch1_clicked()
{
    createSketch(1);
}

void MXVEntryWidget::on_pushButtonSketch2_clicked()
{
    createSketch(2);
}

void MXVEntryWidget::on_pushButtonSketch3_clicked()
{
    createSketch(3);
}
