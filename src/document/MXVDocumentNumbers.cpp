// Report number texts: digit run, optional index letter, draft suffix.
#include "document/MXVDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVSqlTableModel.h"

#include <QSqlRecord>

namespace {
const QString kNumber = QStringLiteral("number");
} // namespace

QString MXVDocument::draftSuffix()
{
    return tr(" (Entwurf)");
}

int MXVDocument::getDigitCount(QString text)
{
    if (text.isEmpty() || !text.at(0).isDigit())
        return -1;
    int n = 0;
    while (n < text.size() && text.at(n).isDigit())
        ++n;
    return n;
}

QString MXVDocument::numberWithoutSuffix(const QString& number)
{
    const int n = getDigitCount(number);
    if (n < 0)
        return QString();
    if (number.size() > n + 1)
        return number.at(n).isSpace() ? number.left(n) : number.left(n + 1);
    return number;
}

QString MXVDocument::entryNumberText(int row) const
{
    if (!m_modelEntryAll || row < 0 || row >= m_modelEntryAll->rowCount())
        return QString();
    return m_modelEntryAll->dataByRow(row, kNumber, Qt::EditRole).toString();
}

int MXVDocument::getEntryNumberDigitCount(int row) const
{
    return getDigitCount(entryNumberText(row));
}

QString MXVDocument::getEntryNumber(int row) const
{
    return numberWithoutSuffix(entryNumberText(row));
}

int MXVDocument::getEntryNumberValue(int row) const
{
    const QString number = getEntryNumber(row);
    const int n = getDigitCount(number);
    return n > 0 ? number.left(n).toInt() : 0;
}

QChar MXVDocument::getEntryNumberIndexLetter(int row) const
{
    const QString number = getEntryNumber(row);
    const int n = getEntryNumberDigitCount(row);
    if (n < 0 || number.size() == n)
        return QChar();
    return number.at(n);
}

QString MXVDocument::entryNumberWithUserId(int row) const
{
    const QString number = entryNumberText(row);
    if (!m_modelEntryAll || row < 0 || row >= m_modelEntryAll->rowCount())
        return number;
    const QString userId =
        m_modelEntryAll->dataByRow(row, QStringLiteral("user_id"), Qt::EditRole).toString();
    if (userId.isEmpty())
        return number;
    const int p = number.indexOf(QLatin1Char('('));
    if (p >= 1)
        return number.left(p - 1) + QLatin1Char('-') + userId + number.right(number.size() - p + 1);
    return number + QLatin1Char('-') + userId;
}

void MXVDocument::updateDraftSuffix(int row)
{
    if (!m_modelEntryAll || row < 0 || row >= m_modelEntryAll->rowCount())
        return;
    const QString text = entryNumberText(row);
    const int n = getDigitCount(text);
    const bool locked = m_modelEntryAll->record(row).value(QStringLiteral("locked")).toBool();
    if (locked) {
        if (text.size() > n + 1)
            m_modelEntryAll->setDataByRow(row, kNumber, numberWithoutSuffix(text), Qt::EditRole);
    } else if (text.size() <= n + 1) {
        m_modelEntryAll->setDataByRow(row, kNumber, text + draftSuffix(), Qt::EditRole);
    }
}

QString MXVDocument::getExternalEntryNumber(int row) const
{
    if (!m_modelExternalEntryNumber || row < 0 || row >= m_modelExternalEntryNumber->rowCount())
        return QString();
    return numberWithoutSuffix(m_modelExternalEntryNumber->dataByRow(row, kNumber, Qt::EditRole).toString());
}
