// The five photo panels of the photo categories: made once with the window,
// following the report editor's report, and run from the editor's photo
// buttons and new sketches.

#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "media/EntryPhotoType.h"
#include "media/MXVImageManagerWidget.h"

// Loops over the photo types from PhotoProgress to PhotoConstructionMaterial and uses type - 1 as
// the index into both arrays. This needs the five types numbered 1 to 5, in the order of the
// titles and members. Each panel gets the window as parent and is stored through its member's
// address.
void MXVMainWindow::createPhotoPanels()
{
    const QString titles[] = {tr("Bilder Leistungsstand"), tr("Bilder Mängel"), tr("Bilder Behinderungen"),
                              tr("Bilder Wichtige Baumaßnahmen"), tr("Bilder Baustoffe")};
    MXVImageManagerWidget** panels[] = {&m_imageManager1, &m_imageManager2, &m_imageManager3,
                                        &m_imageManager4, &m_imageManager5};
    for (int type = PhotoProgress; type <= PhotoConstructionMaterial; ++type) {
        auto* panel = new MXVImageManagerWidget(type, this);
        panel->setWindowTitle(titles[type - 1]);
        *panels[type - 1] = panel;
        // Every panel follows the editor's current row, so it shows the photos of the report being
        // edited.
        connect(ui->widgetEntry, &MXVEntryWidget::currentRowChanged, panel,
                &MXVImageManagerWidget::slot_entryWidget_currentRowChanged);
    }
}

void MXVMainWindow::connectDocumentToPhotoPanels()
{
    // The deficiency panel first: the report list and the table cells ask it.
    for (MXVImageManagerWidget* panel :
         {m_imageManager2, m_imageManager1, m_imageManager3, m_imageManager4, m_imageManager5}) {
        // Qt calls the slots of one signal in the order they were connected. Because of the loop
        // order, the deficiency panel has the document before the other four panels.
        connect(m_document, &MXVDocument::documentOpened, panel, &MXVImageManagerWidget::slotDocumentOpened);
        connect(m_document, &MXVDocument::documentClosed, panel, &MXVImageManagerWidget::slotDocumentClosed);
    }
}

// Maps a photo type to its panel in the same way the creation loop filled the members. Any other
// value gives null.
MXVImageManagerWidget* MXVMainWindow::photoPanel(int photoType) const
{
    switch (photoType) {
    case PhotoProgress:
        return m_imageManager1;
    case PhotoDeficiency:
        return m_imageManager2;
    case PhotoObstruction:
        return m_imageManager3;
    case PhotoConstructionMeasure:
        return m_imageManager4;
    case PhotoConstructionMaterial:
        return m_imageManager5;
    default:
        return nullptr;
    }
}

// 0 stands for no entry when the deficiency panel does not exist.
int MXVMainWindow::deficiencyPhotoPanelEntryId() const
{
    return m_imageManager2 ? m_imageManager2->entryId() : 0;
}

// A null panel does nothing. Row -1 shows the order hint instead of preselecting a row. exec runs
// the panel modally, so the caller returns only after it closes.
void MXVMainWindow::runPhotoPanel(MXVImageManagerWidget* panel, int row)
{
    if (!panel)
        return;
    if (row == -1)
        panel->showOrderHint();
    else
        panel->setRowToSelect(row);
    panel->exec();
}

// The five handlers differ only in their panel: handler N runs panel N.
void MXVMainWindow::on_widgetEntry_displayPhotos1(int row)
{
    runPhotoPanel(m_imageManager1, row);
}

void MXVMainWindow::on_widgetEntry_displayPhotos2(int row)
{
    runPhotoPanel(m_imageManager2, row);
}

void MXVMainWindow::on_widgetEntry_displayPhotos3(int row)
{
    runPhotoPanel(m_imageManager3, row);
}

void MXVMainWindow::on_widgetEntry_displayPhotos4(int row)
{
    runPhotoPanel(m_imageManager4, row);
}

void MXVMainWindow::on_widgetEntry_displayPhotos5(int row)
{
    runPhotoPanel(m_imageManager5, row);
}
