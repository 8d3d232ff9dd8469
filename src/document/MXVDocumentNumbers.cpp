// Report number texts: digit run, optional index letter, draft suffix.
#include "document/MXVDocument.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QSqlRecord>

namespace {
// Column of the entry table that holds the full number text, suffix included; every read and write
// of a number here goes through it.
const QString kNumber = QStringLiteral("number");
} // namespace

QString MXVDocument::draftSuffix()
{
    return tr(" (Entwurf)");
}

// Length of the leading digit run, or -1 when the text is empty or starts with anything else:
// "123a (Entwurf)" gives 3, so a result is never 0.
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
    // Text beyond the digits plus one more character holds a suffix. "123 (Entwurf)" is cut at the
    // space to "123", and "123a (Entwurf)" keeps its letter as "123a". "123a" and "123" come back
    // unchanged.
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
    // "123a" gives 123; a text without leading digits gives 0.
    return n > 0 ? number.left(n).toInt() : 0;
}

QChar MXVDocument::getEntryNumberIndexLetter(int row) const
{
    const QString number = getEntryNumber(row);
    // Counted on the stored text, whose digit run matches the cut number's: "123a (Entwurf)"
    // yields 'a', while "123 (Entwurf)" and "123" yield a null char.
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
    // The user id goes in before the character ahead of the first '(', which is taken as a space:
    // "12 (Entwurf)" with "AB" becomes "12-AB (Entwurf)". A '(' in first place, or none at all,
    // puts it at the end.
    const int p = number.indexOf(QLatin1Char('('));
    if (p >= 1)
        return number.left(p - 1) + QLatin1Char('-') + userId + number.right(number.size() - p + 1);
    return number + QLatin1Char('-') + userId;
}

QString MXVDocument::numberWithDraftSuffix(const QString& number, bool locked)
{
    const int n = getDigitCount(number);
    // A number that does not start with digits is none of ours: cutting it
    // down to its digit run would leave nothing of it.
    if (n < 0)
        return number;
    // A locked entry loses anything past its digits and letter. An unlocked one with only digits
    // and at most one letter gets the draft suffix, and longer text is taken to carry it already.
    if (locked)
        return number.size() > n + 1 ? numberWithoutSuffix(number) : number;
    return number.size() <= n + 1 ? number + draftSuffix() : number;
}

void MXVDocument::updateDraftSuffix(int row)
{
    if (!m_modelEntryAll || row < 0 || row >= m_modelEntryAll->rowCount())
        return;
    const QString text = entryNumberText(row);
    const bool locked = m_modelEntryAll->record(row).value(QStringLiteral("locked")).toBool();
    const QString updated = numberWithDraftSuffix(text, locked);
    // Written back only when the text changes, so a row already in the right form is not set
    // again.
    if (updated != text)
        m_modelEntryAll->setDataByRow(row, kNumber, updated, Qt::EditRole);
}

QString MXVDocument::getExternalEntryNumber(int row) const
{
    if (!m_modelExternalEntryNumber || row < 0 || row >= m_modelExternalEntryNumber->rowCount())
        return QString();
    return numberWithoutSuffix(m_modelExternalEntryNumber->dataByRow(row, kNumber, Qt::EditRole).toString());
}

bool MXVDocument::widenEntryNumbers(int width)
{
    // Only widths 4 and 5 are handled; any other width, or no entry model, returns success without
    // touching anything.
    if ((width != 4 && width != 5) || !m_modelEntryAll)
        return true;
    m_modelEntryAll->fetchAll();
    // Only the first row is checked: if its digit run already has the target width, the whole
    // table counts as widened.
    if (getEntryNumberDigitCount(0) == width)
        return true;

    WaitCursorGuard waitCursor;
    const auto notice = MXVMessageBox::notice(
        nullptr, tr("Umstellung der Datenbank"),
        tr("Der Baubericht Nr. %1 wird angelegt. Die Datenbank wird jetzt auf %2-stellige Berichtsnummern "
           "umgestellt.\nDieser Vorgang kann einige Minuten dauern.")
            .arg(width == 4 ? QStringLiteral("1000") : QStringLiteral("10000"))
            .arg(width));

    // One transaction, so the numbers are never left half widened in the file.
    TransactionGuard guard(this);
    const int column = m_modelEntryAll->fieldIndex(kNumber);
    const int rows = m_modelEntryAll->rowCount();
    // Each number gains exactly one leading zero, so "999" becomes "0999" for width 4.
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_modelEntryAll->index(row, column);
        const QString number = m_modelEntryAll->data(index, Qt::EditRole).toString();
        // A row waiting for its deletion refuses the change; it goes away anyway.
        m_modelEntryAll->setData(index, QString(QLatin1Char('0') + number), Qt::EditRole);
    }
    // A failed submit returns before the commit, so the guard ends without committing.
    if (!m_modelEntryAll->submitAllAndFetch())
        return false;
    return guard.commit();
}
