#pragma once

#include <QColor>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QWidget>

class MXVCompleter;
class MXVSpellCheckerCompleterTextEdit;
class QTextList;

namespace Ui {
class MXVRichTextEditClass;
}

// One formatted report text: a row of format buttons (bold, italic, underline,
// strike-out, text colour, marker, format painter, lists, indents) above a
// spell-checking text field with suggestions. The field's "html" property is
// what a report stores.
class MXVRichTextEdit : public QWidget
{
    Q_OBJECT

public:
    explicit MXVRichTextEdit(QWidget* parent = nullptr);
    ~MXVRichTextEdit() override;

    void setCompleter(MXVCompleter* completer);
    QColor markerColor() const { return m_markerColor; }

    // Sets (valid colour) or removes (invalid colour) the background of the
    // selected characters with codes 1 to 255, or of the typing format.
    void markText(QColor color);
    // The same for the foreground colour; what the colour dialog's choice applies.
    void applyForegroundColor(QColor color);

public slots:
    void slot_rehighlight();
    MXVSpellCheckerCompleterTextEdit* editor() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setTextBold();
    void setTextUnderlined();
    void setTextItalic();
    void setTextStrikeOut();
    void setForegroundColor();
    void slotMarkText();
    void setListBullet(bool checked);
    void setListNum(bool checked);
    void setListAbc(bool checked);
    void setListSquare(bool checked);
    void slotCopyFormat();
    void copyTextFormat();
    void slotCursorPositionChanged();
    void slotSelectionChanged();
    void slotIncreaseIndent();
    void slotDecreaseIndent();

private:
    void discardFocusOutSuggestion();
    void mergeFormatOnSelection(const QTextCharFormat& format);
    // Applies a foreground colour (valid) or removes it (invalid) like markText does the background.
    void applyCharacterBrush(QTextFormat::Property property, QColor color);
    void setList(bool on, QTextListFormat::Style style);
    void uncheckOtherListButtons(QObject* keep);
    void changeIndent(int delta);
    void showFormat(const QTextCharFormat& format);

    Ui::MXVRichTextEditClass* ui;
    QPointer<QTextList> m_lastList;
    QTextCharFormat m_copiedFormat;
    QColor m_markerColor = Qt::yellow;
    QPointer<MXVCompleter> m_completer;
    int m_suggestionCountAtFocusOut = 0;
};
