#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QScrollArea;

// Shows the page images of a preview run one at a time, fitted to the window
// width, with wrap-around paging. The image files belong to the dialog: they
// are removed from the disk when it is destroyed.
class CBtPrintPreview : public QDialog
{
    Q_OBJECT

public:
    CBtPrintPreview(QWidget* parent, const QStringList& pageImageFiles);
    ~CBtPrintPreview() override;

    // The (then empty) folder of the page files is removed with them.
    void removeFolderWhenDone(const QString& folder) { m_ownedFolder = folder; }

    void showPage(int index);
    int currentPage() const { return m_currentPage; }
    const QStringList& pageFiles() const { return m_pageFiles; }

public slots:
    void next();
    void previous();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QStringList m_pageFiles;
    QString m_ownedFolder;
    QScrollArea* m_scrollArea = nullptr;
    QLabel* m_pageLabel = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_okButton = nullptr;
    int m_currentPage = 0;
};
