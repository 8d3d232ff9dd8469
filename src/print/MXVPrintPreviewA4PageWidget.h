#pragma once

#include <QPicture>
#include <QWidget>

// One recorded A4 page (a picture in hundredths of a millimetre) drawn on a
// white sheet of 630 x 891 pixels, three pixels per millimetre.
class MXVPrintPreviewA4PageWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PageWidth = 630;
    static constexpr int PageHeight = 891;
    // The page in the picture's units.
    static constexpr int LogicalWidth = 21000;
    static constexpr int LogicalHeight = 29700;

    explicit MXVPrintPreviewA4PageWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // A null path, or a file that cannot be read, gives a blank page.
    void setPictureFile(const QString& path);
    const QPicture& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPicture m_picture;
};
