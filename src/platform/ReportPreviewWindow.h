#pragma once

#include <QWidget>

class QLabel;
class QAbstractScrollArea;
class ReportPageView;
class ReportRenderer;

// A window of its own that shows the laid-out pages of a report template one
// under the other, with a button that prints them through the print dialog.
// A page is drawn when it comes into view: what the window holds grows with
// the pages on the screen, not with the report.
class ReportPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPreviewWindow(QWidget* parent = nullptr);

    // Shows the report's pages; the window takes the report over.
    void setReport(ReportRenderer* report);
    ReportRenderer* report() const { return m_report; }
    int shownPageCount() const;
    // The pages kept drawn for the screen at the moment.
    int heldPageImages() const;
    // Where a page lies in the strip of pages, before scrolling.
    QRect pageRect(int page) const;
    QAbstractScrollArea* pageView() const;
    int resolution() const { return m_dpi; }

signals:
    // Printing from the window failed with the renderer's message.
    void printFailed(const QString& message);

public slots:
    void print();
    void zoomIn();
    void zoomOut();

private:
    void showPages();

    ReportRenderer* m_report = nullptr;
    ReportPageView* m_pages = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    int m_dpi = 96;
};
