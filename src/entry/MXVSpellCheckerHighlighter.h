#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

// Marks the words of a text document that the spell checker does not know
// with a red wavy underline, block by block as the text changes.
class MXVSpellCheckerHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit MXVSpellCheckerHighlighter(QTextDocument* document);

    // The format of a misspelt word.
    static QTextCharFormat misspeltFormat();

protected:
    void highlightBlock(const QString& text) override;
};
