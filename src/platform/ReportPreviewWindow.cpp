#include "ReportPreviewWindow.h"

#include "ReportRenderer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMinDpi = 48;
constexpr int kMaxDpi = 192;
constexpr int kDpiStep = 24;

} // namespace

ReportPreviewWindow::ReportPreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    auto* print = new QPushButton(tr("&Drucken"));
    print->setObjectName(QStringLiteral("pbPrint"));
    auto* zoomIn = new QPushButton(tr("Vergrößern"));
    zoomIn->setObjectName(QStringLiteral("pbZoomIn"));
    auto* zoomOut = new QPushButton(tr("Verkleinern"));
    zoomOut->setObjectName(QStringLiteral("pbZoomOut"));
    auto* close = new QPushButton(tr("&Schließen"));
    close->setObjectName(QStringLiteral("pbClose"));
    m_pageCountLabel = new QLabel;

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(zoomIn);
    buttons->addWidget(zoomOut);
    buttons->addWidget(m_pageCountLabel);
    buttons->addStretch();
    buttons->addWidget(close);

    m_pagesWidget = new QWidget;
    m_pagesLayout = new QVBoxLayout(m_pagesWidget);
    m_pagesLayout->setAlignment(Qt::AlignHCenter);
    m_pagesLayout->setSpacing(12);
    m_scrollArea = new QScrollArea;
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    m_scrollArea->setAlignment(Qt::AlignHCenter);
    m_scrollArea->setWidget(m_pagesWidget);
    m_scrollArea->setWidgetResizable(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_scrollArea, 1);

    connect(print, &QPushButton::clicked, this, &ReportPreviewWindow::print);
    connect(zoomIn, &QPushButton::clicked, this, &ReportPreviewWindow::zoomIn);
    connect(zoomOut, &QPushButton::clicked, this, &ReportPreviewWindow::zoomOut);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 1000);
}

void ReportPreviewWindow::setReport(ReportRenderer* report)
{
    m_report = report;
    if (m_report)
        m_report->setParent(this);
    showPages();
}

int ReportPreviewWindow::shownPageCount() const
{
    return m_pagesLayout->count();
}

void ReportPreviewWindow::showPages()
{
    while (QLayoutItem* item = m_pagesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const int pages = m_report ? m_report->pageCount() : 0;
    for (int page = 0; page < pages; ++page) {
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(m_report->pageImage(page, m_dpi)));
        label->setFrameShape(QFrame::Box);
        m_pagesLayout->addWidget(label);
    }
    m_pageCountLabel->setText(tr("Seiten: %1").arg(pages));
}

void ReportPreviewWindow::print()
{
    if (m_report && !m_report->runReportToPrinter(1, true, this) && m_report->hasError())
        emit printFailed(m_report->lastErrorMsg());
}

void ReportPreviewWindow::zoomIn()
{
    if (m_dpi < kMaxDpi) {
        m_dpi += kDpiStep;
        showPages();
    }
}

void ReportPreviewWindow::zoomOut()
{
    if (m_dpi > kMinDpi) {
        m_dpi -= kDpiStep;
        showPages();
    }
}
