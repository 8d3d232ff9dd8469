/*
 * Turns an SQL error and the caller's location into one text and shows it in a critical message
 * box. sqlErrorMessage collects the parts line by line through appendLine, and showSqlError opens
 * the box only when that text is not empty.
 */
#include "common/SqlErrorBox.h"

#include "common/MXVMessageBox.h"

namespace {
// A newline goes only between parts, so the text never starts with a blank line, even when the
// driver text is missing.
void appendLine(QString& message, const QString& text)
{
    if (!message.isEmpty())
        message += QLatin1Char('\n');
    message += text;
}

QString sqlErrorMessage(const QSqlError& error, const QString& className, const QString& functionName,
                        int line)
{
    // An empty result makes showSqlError show no box at all.
    if (!error.isValid() || error.type() == QSqlError::NoError)
        return QString();
    QString message;
    const QString driverText = error.driverText();
    const QString databaseText = error.databaseText();
    if (!driverText.isEmpty())
        message += driverText;
    // Database text equal to the driver text is left out, so the same line is not shown twice.
    if (!databaseText.isEmpty() && databaseText != driverText)
        appendLine(message, databaseText);
    // Meant for support, so these labels stay untranslated.
    if (!className.isEmpty())
        appendLine(message, QStringLiteral("Class name: %1").arg(className));
    if (!functionName.isEmpty())
        appendLine(message, QStringLiteral("Function name: %1").arg(functionName));
    // -1 means the caller gave no line.
    if (line != -1)
        appendLine(message, QStringLiteral("Line: %1").arg(line));
    return message;
}
} // namespace

void showSqlError(const QSqlError& error, const QString& className, const QString& functionName, int line)
{
    const QString message = sqlErrorMessage(error, className, functionName, line);
    // A valid error with no texts and no location also gives an empty message, and then no box.
    if (!message.isEmpty())
        MXVMessageBox::critical(nullptr, QString(), message, QMessageBox::Ok);
}
