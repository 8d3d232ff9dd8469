/*
 * Builds a preview window with a row of buttons over a ReportPageView, a scroll area that lays the
 * report's pages one under the other. The zoom buttons move m_dpi in 24 dpi steps between 48 and
 * 192. showPages hands the renderer and the dpi to the view, which drops its cached images and
 * recomputes the page size and scroll ranges. The view's paintEvent renders only pages that
 * intersect the exposed area and keeps them in a QCache whose cost is counted in KiB, so scrolling
 * back reuses them until the cache overflows.
 */
#include "ReportPreviewWindow.h"

#include "ReportRenderer.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// The zoom levels are 48, 72, 96, … 192: seven in all, with 96 the default.
constexpr int kMinDpi = 48;
constexpr int kMaxDpi = 192;
constexpr int kDpiStep = 24;
constexpr int kSpacing = 12;

// Drawn pages kept for scrolling back, in KiB: a few A4 pages at the largest zoom.
constexpr int kHeldPagesKib = 64 * 1024;

} // namespace

// The pages one under the other in a scrolled view of their own, each drawn
// when it comes into view and kept while the cache has room.
class ReportPageView : public QAbstractScrollArea
{
public:
    ReportPageView()
    {
        // The cache cost is counted in KiB, matching the cost given at insert.
        m_pages.setMaxCost(kHeldPagesKib);
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(40);
        horizontalScrollBar()->setSingleStep(40);
    }

    void setReport(const ReportRenderer* report, int dpi)
    {
        m_report = report;
        m_dpi = dpi;
        // Cached images were drawn at the old dpi and no longer fit.
        m_pages.clear();
        const QSizeF mm = report ? report->pageSizeMm() : QSizeF();
        const double pxPerMm = dpi / 25.4;
        // A 210 mm wide page at 96 dpi is 210 × 96 / 25.4 ≈ 793.7, rounded to 794 px.
        m_pageSize = QSize(qRound(mm.width() * pxPerMm), qRound(mm.height() * pxPerMm));
        updateScrollBars();
        viewport()->update();
    }

    // A page size that rounds to empty shows no pages, which also guards the division by page
    // height in paintEvent.
    int pageCount() const { return m_report && !m_pageSize.isEmpty() ? m_report->pageCount() : 0; }
    int heldPages() const { return m_pages.count(); }

    // A page's place in the whole strip of pages, before scrolling.
    QRect pageRect(int page) const
    {
        // Centred in the viewport, but never closer than kSpacing to the left edge.
        const int x = std::max(kSpacing, (viewport()->width() - m_pageSize.width()) / 2);
        return QRect(QPoint(x, int(pageTop(page))), m_pageSize);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        updateScrollBars();
    }

    // Scrolling repaints the whole viewport; paintEvent applies the scroll offset itself.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent* event) override
    {
        const int count = pageCount();
        if (count == 0)
            return;
        const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        const QRect exposed = event->rect().translated(offset);
        const qint64 step = m_pageSize.height() + kSpacing;
        // Page at the exposed top: with 1123 px pages, step 1135, a top of 2000 gives 1988 / 1135
        // = page 1; clamped into range.
        const int first = int(std::clamp<qint64>((exposed.top() - kSpacing) / step, 0, count - 1));
        const int last = int(std::clamp<qint64>((exposed.bottom() - kSpacing) / step, 0, count - 1));
        QPainter painter(viewport());
        painter.translate(-offset);
        for (int page = first; page <= last; ++page) {
            const QRect rect = pageRect(page);
            // The exposed area may touch only the gap beside or between pages.
            if (!rect.intersects(exposed))
                continue;
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawRect(rect.adjusted(-1, -1, 0, 0));
            if (const QImage* held = m_pages.object(page)) {
                painter.drawImage(rect.topLeft(), *held);
                continue;
            }
            // Renders the page on first view; the cache takes ownership of the image.
            auto* image = new QImage(m_report->pageImage(page, m_dpi));
            painter.drawImage(rect.topLeft(), *image);
            // A page larger than the whole cache is not kept (QCache drops it).
            m_pages.insert(page, image, std::max(1, int(image->sizeInBytes() / 1024)));
        }
    }

private:
    // Page 0 starts at 12 and page 1 at 12 + 1123 + 12 = 1147 for 1123 px pages.
    qint64 pageTop(int page) const { return kSpacing + qint64(page) * (m_pageSize.height() + kSpacing); }

    void updateScrollBars()
    {
        // The top of the page one past the last, so the trailing gap is included.
        const qint64 height = pageCount() > 0 ? pageTop(pageCount()) : 0;
        const int width = pageCount() > 0 ? m_pageSize.width() + 2 * kSpacing : 0;
        const QSize room = viewport()->size();
        // Computed in qint64 and clamped, since many tall pages could exceed the int range.
        verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - room.height(), 0, INT_MAX)));
        verticalScrollBar()->setPageStep(room.height());
        horizontalScrollBar()->setRange(0, std::max(0, width - room.width()));
        horizontalScrollBar()->setPageStep(room.width());
    }

    const ReportRenderer* m_report = nullptr;
    int m_dpi = 96;
    QSize m_pageSize;
    QCache<int, QImage> m_pages;
};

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

    m_pages = new ReportPageView;
    m_pages->setObjectName(QStringLiteral("pages"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_pages, 1);

    connect(print, &QPushButton::clicked, this, &ReportPreviewWindow::print);
    connect(zoomIn, &QPushButton::clicked, this, &ReportPreviewWindow::zoomIn);
    connect(zoomOut, &QPushButton::clicked, this, &ReportPreviewWindow::zoomOut);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 1000);
}

void ReportPreviewWindow::setReport(ReportRenderer* report)
{
    m_report = report;
    // The window becomes the renderer's QObject parent, and so deletes it with itself.
    if (m_report)
        m_report->setParent(this);
    showPages();
}

int ReportPreviewWindow::shownPageCount() const
{
    return m_pages->pageCount();
}

int ReportPreviewWindow::heldPageImages() const
{
    return m_pages->heldPages();
}

QRect ReportPreviewWindow::pageRect(int page) const
{
    return m_pages->pageRect(page);
}

void ReportPreviewWindow::showPages()
{
    m_pages->setReport(m_report, m_dpi);
    m_pageCountLabel->setText(tr("Seiten: %1").arg(m_pages->pageCount()));
}

void ReportPreviewWindow::print()
{
    // printFailed is emitted only when the run fails and the renderer reports an error.
    if (m_report && !m_report->runReportToPrinter(1, true, this) && m_report->hasError())
        emit printFailed(m_report->lastErrorMsg());
}

void ReportPreviewWindow::zoomIn()
{
    // A zoom step that cannot move stays put and skips the re-layout.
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

QAbstractScrollArea* ReportPreviewWindow::pageView() const
{
    return m_pages;
}
