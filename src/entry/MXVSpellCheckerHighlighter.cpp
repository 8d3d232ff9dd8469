#include "entry/MXVSpellCheckerHighlighter.h"

#include "entry/MXVSpellChecker.h"

#include <QRegularExpression>
#include <QTextDocument>

MXVSpellCheckerHighlighter::MXVSpellCheckerHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
}

QTextCharFormat MXVSpellCheckerHighlighter::misspeltFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void MXVSpellCheckerHighlighter::highlightBlock(const QString& text)
{
    if (!g_spellChecker || !g_spellChecker->isActive())
        return;
    const QString simplified = text.simplified();
    if (simplified.isEmpty())
        return;

    // Words are runs of word characters, commas and carets; a backslash starts
    // a new word. Unicode properties make umlauts word characters.
    static const QRegularExpression separator(QStringLiteral("([^\\w,^\\\\]|(?=\\\\))+"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = simplified.split(separator, Qt::SkipEmptyParts);
    const QTextCharFormat format = misspeltFormat();
    for (const QString& word : words) {
        if (word.length() <= 1 || word.startsWith(QLatin1Char('\\')))
            continue;
        if (g_spellChecker->isCorrect(word))
            continue;
        // The word is escaped so that a caret inside it cannot act as an anchor.
        const QRegularExpression whole(QStringLiteral("\\b") + QRegularExpression::escape(word) +
                                           QStringLiteral("\\b"),
                                       QRegularExpression::UseUnicodePropertiesOption);
        QRegularExpressionMatchIterator it = whole.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            setFormat(match.capturedStart(), word.length(), format);
        }
    }
}
