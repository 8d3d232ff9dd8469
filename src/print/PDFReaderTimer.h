#pragma once

#include <QObject>
#include <QString>

// Opens a just-written PDF file in the desktop's viewer a moment later, once
// the writer has closed it, and then deletes itself.
class PDFReaderTimer : public QObject
{
    Q_OBJECT

public:
    explicit PDFReaderTimer(const QString& path);

    // Makes a timer object for the path and opens the file after delayMs.
    static void openLater(const QString& path, int delayMs = 100);

    const QString& path() const { return m_path; }

public slots:
    void sl_openPDF();

private:
    QString m_path;
};
