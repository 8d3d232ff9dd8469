#include "print/MXVPrintPreviewA4PageWidget.h"

#include <QPainter>

MXVPrintPreviewA4PageWidget::MXVPrintPreviewA4PageWidget(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(PageWidth, PageHeight);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    resize(sizeHint());
}

QSize MXVPrintPreviewA4PageWidget::sizeHint() const
{
    return minimumSize();
}

void MXVPrintPreviewA4PageWidget::setPictureFile(const QString& path)
{
    m_picture = QPicture();
    if (!path.isNull() && !m_picture.load(path))
        m_picture = QPicture();
    update();
}

void MXVPrintPreviewA4PageWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect page(0, 0, LogicalWidth, LogicalHeight);
    painter.setWindow(page);
    painter.fillRect(page, Qt::white);
    if (m_picture.isNull())
        return;
    // Replaying scales a picture by the screen's resolution over the one it
    // was recorded at; the page's units alone decide the size here.
    painter.scale(qreal(m_picture.logicalDpiX()) / logicalDpiX(),
                  qreal(m_picture.logicalDpiY()) / logicalDpiY());
    painter.drawPicture(0, 0, m_picture);
}
