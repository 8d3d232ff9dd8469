#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class MXVPrintPreviewWidgetClass;
}
class MXVPrintPreviewA4PageWidget;

// The content of the print preview dock: one recorded page at a time with a
// page counter and buttons for the previous and the next page (no
// wrap-around). The page files are only read; they belong to the caller.
class MXVPrintPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MXVPrintPreviewWidget(QWidget* parent = nullptr);
    ~MXVPrintPreviewWidget() override;

    // Replaces the pages and shows the first one.
    void setPageFiles(const QStringList& files);
    void showPage(int index);

    int currentPage() const { return m_currentPage; }
    const QStringList& pageFiles() const { return m_pageFiles; }
    MXVPrintPreviewA4PageWidget* pageWidget() const { return m_pageWidget; }

private slots:
    void on_pushButtonNext_clicked();
    void on_pushButtonPrev_clicked();

private:
    std::unique_ptr<Ui::MXVPrintPreviewWidgetClass> ui;
    int m_currentPage = -1;
    QStringList m_pageFiles;
    MXVPrintPreviewA4PageWidget* m_pageWidget = nullptr;
};
