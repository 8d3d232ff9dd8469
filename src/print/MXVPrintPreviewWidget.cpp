/*
 * Shows a list of recorded page files one page at a time. setPageFiles replaces the list and shows
 * the first page, showPage loads one file into the A4 page widget inside the scroll area and sets
 * the page counter, and the two button slots move one step within the list.
 */
#include "print/MXVPrintPreviewWidget.h"

#include "print/MXVPrintPreviewA4PageWidget.h"

#include "ui_MXVPrintPreviewWidget.h"

MXVPrintPreviewWidget::MXVPrintPreviewWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::MXVPrintPreviewWidgetClass>())
{
    ui->setupUi(this);
    m_pageWidget = new MXVPrintPreviewA4PageWidget;
    m_pageWidget->setObjectName(QStringLiteral("pageWidget"));
    ui->scrollArea->setWidget(m_pageWidget);
}

MXVPrintPreviewWidget::~MXVPrintPreviewWidget() = default;

void MXVPrintPreviewWidget::setPageFiles(const QStringList& files)
{
    // Stays -1 when the list is empty, so neither button slot finds a page to step to: -1 < -1 and
    // -1 >= 1 both fail.
    m_currentPage = -1;
    m_pageFiles = files;
    m_pageWidget->setPictureFile(QString());
    // An empty list keeps no counter of the list before.
    ui->labelPage->setText(tr("<b>Seite %1/%2</b>").arg(0).arg(0));
    showPage(0);
}

void MXVPrintPreviewWidget::showPage(int index)
{
    if (index < 0 || index >= m_pageFiles.size())
        return;
    m_currentPage = index;
    m_pageWidget->setPictureFile(m_pageFiles.at(index));
    ui->labelPage->setText(tr("<b>Seite %1/%2</b>").arg(index + 1).arg(m_pageFiles.size()));
}

void MXVPrintPreviewWidget::on_pushButtonNext_clicked()
{
    if (m_currentPage < m_pageFiles.size() - 1)
        showPage(m_currentPage + 1);
}

void MXVPrintPreviewWidget::on_pushButtonPrev_clicked()
{
    if (m_currentPage >= 1)
        showPage(m_currentPage - 1);
}
