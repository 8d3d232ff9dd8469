/*
 * Wraps a spell-checking text field with a suggestion list in a toolbar of character, list and
 * indent buttons. Each button slot first takes back a suggestion the field may have learned when
 * the click took its focus, then changes the character or block format and returns focus to the
 * field. Cursor and selection signals feed showFormat, which sets the buttons' checked states, the
 * marker colour and the list buttons from the format under the cursor. The format slots read those
 * checked states, so showFormat keeps the buttons in step with the text. Suggestions are only
 * taken back once setCompleter has given a completer.
 */
#include "entry/MXVRichTextEdit.h"

#include "entry/MXVCompleter.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "ui_MXVRichTextEdit.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>

namespace {
const QString kIconFolder = QStringLiteral(":/MXVMainWindow/Resources/RichTextEditor/");

// True only for a string of exactly one character whose code is 1 to 255; a selected paragraph
// break comes back as one character above 255 and so fails.
bool markable(const QString& oneCharacter)
{
    if (oneCharacter.size() != 1)
        return false;
    const ushort code = oneCharacter.at(0).unicode();
    return code >= 1 && code <= 255;
}
} // namespace

MXVRichTextEdit::MXVRichTextEdit(QWidget* parent) : QWidget(parent), ui(new Ui::MXVRichTextEditClass)
{
    ui->setupUi(this);
    MXVSpellCheckerCompleterTextEdit* field = ui->textedit;

    // The suggestion button becomes a small text button.
    QToolButton* suggestions = field->completerButton();
    // Text only, without the icon, so the button fits the fixed 51 by 17 size set below.
    suggestions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    suggestions->setIcon(QIcon());
    suggestions->setText(tr("AutoText"));
    QFont buttonFont = QApplication::font();
    buttonFont.setPointSize(7);
    suggestions->setFont(buttonFont);
    suggestions->setFixedSize(51, 17);

    ui->toolbar->installEventFilter(this);
    field->installEventFilter(this);
    // One tab stop is as wide as twelve spaces in the field's current font.
    field->setTabStopDistance(
        QFontMetricsF(field->currentFont()).horizontalAdvance(QString(12, QLatin1Char(' '))));
    ui->toolbar->setStyleSheet(QStringLiteral("QWidget{background-color:white;}"));

    // These two signals keep the toolbar buttons showing the format at the cursor; see showFormat.
    connect(field, &QTextEdit::cursorPositionChanged, this, &MXVRichTextEdit::slotCursorPositionChanged);
    connect(field, &QTextEdit::selectionChanged, this, &MXVRichTextEdit::slotSelectionChanged);
    // A mouse release in the field lays a picked-up format onto what was just selected.
    connect(field, &MXVSpellCheckerCompleterTextEdit::mouseReleased, this, &MXVRichTextEdit::copyTextFormat);
    connect(ui->btnBold, &QToolButton::clicked, this, &MXVRichTextEdit::setTextBold);
    connect(ui->btnItalic, &QToolButton::clicked, this, &MXVRichTextEdit::setTextItalic);
    connect(ui->btnUnderline, &QToolButton::clicked, this, &MXVRichTextEdit::setTextUnderlined);
    connect(ui->btnStrikeOut, &QToolButton::clicked, this, &MXVRichTextEdit::setTextStrikeOut);
    connect(ui->btnForegroundColor, &QPushButton::clicked, this, &MXVRichTextEdit::setForegroundColor);
    connect(ui->btnMarker, &QPushButton::clicked, this, &MXVRichTextEdit::slotMarkText);
    connect(ui->btnCopyFormat, &QPushButton::clicked, this, &MXVRichTextEdit::slotCopyFormat);
    connect(ui->btnListBullet, &QToolButton::clicked, this, &MXVRichTextEdit::setListBullet);
    connect(ui->btnListSquare, &QToolButton::clicked, this, &MXVRichTextEdit::setListSquare);
    connect(ui->btnListNum, &QToolButton::clicked, this, &MXVRichTextEdit::setListNum);
    connect(ui->btnListAbc, &QToolButton::clicked, this, &MXVRichTextEdit::setListAbc);
    connect(ui->btnDecreaseIndent, &QPushButton::clicked, this, &MXVRichTextEdit::slotDecreaseIndent);
    connect(ui->btnIncreaseIndent, &QPushButton::clicked, this, &MXVRichTextEdit::slotIncreaseIndent);

    field->document()->setIndentWidth(20);
}

MXVRichTextEdit::~MXVRichTextEdit()
{
    delete ui;
}

MXVSpellCheckerCompleterTextEdit* MXVRichTextEdit::editor() const
{
    return ui->textedit;
}

void MXVRichTextEdit::setCompleter(MXVCompleter* completer)
{
    // Kept here as well so that eventFilter and discardFocusOutSuggestion can count its entries.
    ui->textedit->setCompleter(completer);
    m_completer = completer;
}

void MXVRichTextEdit::slot_rehighlight()
{
    ui->textedit->slot_rehighlight();
}

bool MXVRichTextEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Never consumes an event: both branches only record or undo and then pass the event on.
    if (watched == ui->textedit && event->type() == QEvent::FocusOut) {
        // Runs before the field's own focus-out handling adds its text to the suggestions.
        if (m_completer)
            m_suggestionCountAtFocusOut = m_completer->entryCount();
    } else if (watched == ui->toolbar && event->type() == QEvent::MouseButtonPress) {
        discardFocusOutSuggestion();
    }
    return QWidget::eventFilter(watched, event);
}

// A click on a format button takes the focus from the field, which then learns
// its unfinished text as a suggestion; that entry is taken back here.
void MXVRichTextEdit::discardFocusOutSuggestion()
{
    // Example: 10 entries at focus-out and 11 now removes entry 0; 10 or 12 removes nothing. The
    // toolbar press and the button slot both call this, and the second call finds 10 again and
    // does nothing.
    if (m_completer && m_completer->entryCount() == m_suggestionCountAtFocusOut + 1)
        m_completer->removeEntry(0);
}

void MXVRichTextEdit::mergeFormatOnSelection(const QTextCharFormat& format)
{
    MXVSpellCheckerCompleterTextEdit* field = ui->textedit;
    QTextCursor cursor = field->textCursor();
    // Formats the selected characters; the merge into the current format below makes text typed
    // next carry it too.
    cursor.mergeCharFormat(format);
    field->mergeCurrentCharFormat(format);
    field->setFocus();
}

void MXVRichTextEdit::setTextBold()
{
    discardFocusOutSuggestion();
    QTextCharFormat format;
    // The button has already toggled on click, so its checked state is the wanted weight.
    format.setFontWeight(ui->btnBold->isChecked() ? QFont::Bold : QFont::Normal);
    mergeFormatOnSelection(format);
}

void MXVRichTextEdit::setTextUnderlined()
{
    discardFocusOutSuggestion();
    QTextCharFormat format;
    format.setUnderlineStyle(ui->btnUnderline->isChecked() ? QTextCharFormat::SingleUnderline
                                                           : QTextCharFormat::NoUnderline);
    mergeFormatOnSelection(format);
}

void MXVRichTextEdit::setTextItalic()
{
    discardFocusOutSuggestion();
    QTextCharFormat format;
    format.setFontItalic(ui->btnItalic->isChecked());
    mergeFormatOnSelection(format);
}

void MXVRichTextEdit::setTextStrikeOut()
{
    discardFocusOutSuggestion();
    QTextCharFormat format;
    format.setFontStrikeOut(ui->btnStrikeOut->isChecked());
    mergeFormatOnSelection(format);
}

void MXVRichTextEdit::setForegroundColor()
{
    discardFocusOutSuggestion();
    const QColor color = QColorDialog::getColor(ui->textedit->textColor(), this, QString());
    // A cancelled dialog gives no valid colour: the characters return to the default colour.
    applyForegroundColor(color);
}

void MXVRichTextEdit::applyForegroundColor(QColor color)
{
    applyCharacterBrush(QTextFormat::ForegroundBrush, color);
}

void MXVRichTextEdit::slotMarkText()
{
    discardFocusOutSuggestion();
    // By value: moving the cursor while marking updates the marker colour.
    markText(m_markerColor);
}

void MXVRichTextEdit::markText(QColor color)
{
    applyCharacterBrush(QTextFormat::BackgroundBrush, color);
}

void MXVRichTextEdit::applyCharacterBrush(QTextFormat::Property property, QColor color)
{
    MXVSpellCheckerCompleterTextEdit* field = ui->textedit;
    const QTextCursor original = field->textCursor();
    // A valid colour sets the brush; an invalid one removes the property so the default shows.
    auto applyTo = [&](QTextCharFormat& format) {
        if (color.isValid())
            format.setProperty(property, QBrush(color));
        else
            format.clearProperty(property);
    };

    // Without a selection nothing in the text changes; the brush goes into the current format and
    // so only into characters typed next.
    if (!original.hasSelection()) {
        QTextCursor cursor = original;
        QTextCharFormat format = cursor.charFormat();
        applyTo(format);
        cursor.setCharFormat(format);
        field->setTextCursor(cursor);
        field->setCurrentCharFormat(format);
        field->setFocus();
        return;
    }

    // Character by character, so that every character keeps its other
    // properties; the paragraph separator and characters above 255 are left alone.
    const int lo = qMin(original.anchor(), original.position());
    const int hi = qMax(original.anchor(), original.position());
    // A cursor at position i gives the format of the character before it. Example: anchor 5 and
    // position 2 give lo 2 and hi 5, so i runs 3 to 5 and reaches the characters at 2, 3 and 4.
    for (int i = lo + 1; i <= hi; ++i) {
        QTextCursor cursor(field->document());
        cursor.setPosition(i);
        QTextCharFormat format = cursor.charFormat();
        cursor.setPosition(i - 1, QTextCursor::KeepAnchor);
        if (!markable(cursor.selectedText()))
            continue;
        applyTo(format);
        cursor.setCharFormat(format);
        field->setTextCursor(cursor);
    }

    // Rebuilds the original selection with its anchor first, so the direction in which the user
    // selected is kept.
    QTextCursor restored(field->document());
    restored.setPosition(original.anchor());
    restored.setPosition(original.position(), QTextCursor::KeepAnchor);
    field->setTextCursor(restored);
    field->setFocus();
}

void MXVRichTextEdit::uncheckOtherListButtons(QObject* keep)
{
    // The four list buttons act as one exclusive group. setChecked emits no clicked signal, so
    // unchecking a button does not call setList for it.
    for (QToolButton* button : {ui->btnListBullet, ui->btnListSquare, ui->btnListNum, ui->btnListAbc}) {
        if (button != keep)
            button->setChecked(false);
    }
}

void MXVRichTextEdit::setListBullet(bool checked)
{
    discardFocusOutSuggestion();
    if (checked)
        uncheckOtherListButtons(ui->btnListBullet);
    setList(checked, QTextListFormat::ListDisc);
    ui->textedit->setFocus();
}

void MXVRichTextEdit::setListNum(bool checked)
{
    discardFocusOutSuggestion();
    if (checked)
        uncheckOtherListButtons(ui->btnListNum);
    setList(checked, QTextListFormat::ListDecimal);
    ui->textedit->setFocus();
}

void MXVRichTextEdit::setListAbc(bool checked)
{
    discardFocusOutSuggestion();
    if (checked)
        uncheckOtherListButtons(ui->btnListAbc);
    setList(checked, QTextListFormat::ListLowerAlpha);
    ui->textedit->setFocus();
}

void MXVRichTextEdit::setListSquare(bool checked)
{
    discardFocusOutSuggestion();
    if (checked)
        uncheckOtherListButtons(ui->btnListSquare);
    setList(checked, QTextListFormat::ListSquare);
    ui->textedit->setFocus();
}

void MXVRichTextEdit::setList(bool on, QTextListFormat::Style style)
{
    QTextCursor cursor = ui->textedit->textCursor();
    // One edit block, so the list change is a single undo step.
    cursor.beginEditBlock();
    if (on) {
        QTextListFormat format;
        // Starting from the current list's format keeps its other settings and changes only the
        // style.
        if (QTextList* list = cursor.currentList())
            format = list->format();
        format.setStyle(style);
        cursor.createList(format);
    } else {
        // A fresh block format takes the block out of its list; only the indent stays.
        QTextBlockFormat format;
        format.setIndent(cursor.blockFormat().indent());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void MXVRichTextEdit::slotIncreaseIndent()
{
    discardFocusOutSuggestion();
    changeIndent(1);
}

void MXVRichTextEdit::slotDecreaseIndent()
{
    discardFocusOutSuggestion();
    changeIndent(-1);
}

void MXVRichTextEdit::changeIndent(int delta)
{
    QTextCursor cursor = ui->textedit->textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat format = cursor.blockFormat();
    // The indent never drops below 0: at indent 0 a decrease leaves the block as it is.
    if (format.indent() + delta >= 0)
        format.setIndent(format.indent() + delta);
    cursor.setBlockFormat(format);
    cursor.endEditBlock();
    ui->textedit->setFocus();
}

void MXVRichTextEdit::slotCopyFormat()
{
    discardFocusOutSuggestion();
    // Picks up the format at the cursor; copyTextFormat applies it on the next mouse release in
    // the field.
    m_copiedFormat = ui->textedit->textCursor().charFormat();
}

void MXVRichTextEdit::copyTextFormat()
{
    // Nothing picked up: a release is then an ordinary click. A format without properties counts
    // as nothing.
    if (m_copiedFormat.properties().isEmpty())
        return;
    MXVSpellCheckerCompleterTextEdit* field = ui->textedit;
    QTextCursor cursor = field->textCursor();
    cursor.setCharFormat(m_copiedFormat);
    field->setTextCursor(cursor);
    field->setCurrentCharFormat(m_copiedFormat);
    // A picked-up format is applied once.
    m_copiedFormat = QTextCharFormat();
}

void MXVRichTextEdit::slotCursorPositionChanged()
{
    const QTextCursor cursor = ui->textedit->textCursor();
    // With a selection, slotSelectionChanged shows the format instead.
    if (cursor.hasSelection())
        return;
    showFormat(cursor.charFormat());
}

void MXVRichTextEdit::slotSelectionChanged()
{
    const QTextCursor selection = ui->textedit->textCursor();
    if (!selection.hasSelection())
        return;
    // The format of the first selected character, whichever way the selection was made.
    QTextCursor first(ui->textedit->document());
    // Plus one because a cursor reports the format of the character before its position.
    first.setPosition(selection.selectionStart() + 1);
    showFormat(first.charFormat());
}

void MXVRichTextEdit::showFormat(const QTextCharFormat& format)
{
    ui->btnItalic->setChecked(format.fontItalic());
    // Any weight above Medium, such as demibold, shows the bold button as checked.
    ui->btnBold->setChecked(format.fontWeight() > QFont::Medium);
    ui->btnUnderline->setChecked(format.fontUnderline());
    ui->btnStrikeOut->setChecked(format.fontStrikeOut());

    // Text already marked yellow turns the marker into an unmarking button: the next mark paints
    // white over it.
    const bool yellow = format.hasProperty(QTextFormat::BackgroundBrush) &&
                        format.background().style() != Qt::NoBrush &&
                        format.background().color() == Qt::yellow;
    if (yellow) {
        ui->btnMarker->setIcon(QIcon(kIconFolder + QStringLiteral("RichTextEditor-markieren-aus.ico")));
        m_markerColor = Qt::white;
    } else {
        ui->btnMarker->setIcon(QIcon(kIconFolder + QStringLiteral("RichTextEditor-markieren.ico")));
        m_markerColor = Qt::yellow;
    }

    QTextList* list = ui->textedit->textCursor().currentList();
    // The list buttons are left as they are while the cursor stays in the same list or moves to a
    // list of the same style. Leaving a list for plain text, or starting with no list, reaches the
    // code below, which unchecks all four.
    if ((m_lastList && m_lastList == list) ||
        (m_lastList && list && m_lastList->format().style() == list->format().style()))
        return;
    m_lastList = list;
    const QTextListFormat::Style style = list ? list->format().style() : QTextListFormat::ListStyleUndefined;
    ui->btnListBullet->setChecked(style == QTextListFormat::ListDisc);
    ui->btnListNum->setChecked(style == QTextListFormat::ListDecimal);
    ui->btnListAbc->setChecked(style == QTextListFormat::ListLowerAlpha);
    ui->btnListSquare->setChecked(style == QTextListFormat::ListSquare);
}
