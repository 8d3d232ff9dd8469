#include "MXVMainWindow.h"

#include "common/MXVMessageBox.h"

#include <QDir>

bool MXVMainWindow::importReportExchangeFile(const QString& path)
{
    // Report exchange files cannot be read yet: say so plainly, import nothing.
    MXVMessageBox::information(this, tr("Berichte einlesen"),
                               tr("Das Einlesen von Berichts-Austauschdateien (%1) ist noch nicht verfügbar.")
                                   .arg(QDir::toNativeSeparators(path)));
    return false;
}
