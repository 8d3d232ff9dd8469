#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ReportRenderer;

// A window of its own that shows the laid-out pages of a report template one
// under the other, with a button that prints them through the print dialog.
class ReportPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPreviewWindow(QWidget* parent = nullptr);

    // Shows the report's pages; the window takes the report over.
    void setReport(ReportRenderer* report);
    ReportRenderer* report() const { return m_report; }
    int shownPageCount() const;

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
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_pagesWidget = nullptr;
    QVBoxLayout* m_pagesLayout = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    int m_dpi = 96;
};
