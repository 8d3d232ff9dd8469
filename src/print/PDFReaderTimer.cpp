#include "print/PDFReaderTimer.h"

#include "platform/DesktopServices.h"

#include <QTimer>

PDFReaderTimer::PDFReaderTimer(const QString& path) : m_path(path) {}

void PDFReaderTimer::openLater(const QString& path, int delayMs)
{
    auto* opener = new PDFReaderTimer(path);
    QTimer::singleShot(delayMs, opener, &PDFReaderTimer::sl_openPDF);
}

void PDFReaderTimer::sl_openPDF()
{
    // The viewer's own failure to open the file is not ours to report.
    DesktopServices::openLocalFile(m_path);
    deleteLater();
}
