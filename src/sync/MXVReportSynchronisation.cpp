/*
 * Defines the result object that records what became of one report of an exchange file. It also
 * holds the static pointer to what SQLite has read of the file currently being imported. The
 * shared table-error message consults that pointer, so it stays silent for files that turned out
 * not whole.
 */
#include "sync/MXVReportSynchronisation.h"

#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"

MXVReportSynchronisationResult::MXVReportSynchronisationResult(const QString& exchangeFile,
                                                               const QString& number,
                                                               const QString& newNumber,
                                                               const QString& userId, bool replaced,
                                                               int status, QObject* parent)
    : QObject(parent), m_exchangeFile(exchangeFile), m_number(number), m_newNumber(newNumber),
      m_userId(userId), m_replaced(replaced), m_status(status)
{
}

// Null while no file is being imported, and fileBeingImportedIsCut then returns false.
const ExchangeFileReads* MXVReportSynchronisation::s_reading = nullptr;

void MXVReportSynchronisation::showTableError(const QString& table, const QString& exchangeFilePath,
                                              const QString& errorText)
{
    // For a file that was cut short, a failed table read only means waiting for a later import, so
    // no message box appears.
    if (fileBeingImportedIsCut())
        return;
    MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler"),
                            tr("Die Tabelle '%1' der Datei\n%2\n konnte nicht importiert werden.\n%3")
                                .arg(table, exchangeFilePath, errorText));
}
