/*
 * Adds spell checking and an enlarge button to the completing text edit. A highlighter on the
 * document marks words. A right click builds either a suggestions menu from
 * MXVSpellCheckerEditSupport or the standard menu with a full-check entry. The menu's actions call
 * back into the slots here, which act on the position remembered when the menu was built. The 16
 * by 16 button sits in the bottom right corner, moves on resizes and caret moves, hides when the
 * caret would be under it, and on click calls the one opener registered for all such fields.
 */
#include "entry/MXVSpellCheckerCompleterTextEdit.h"

#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "entry/MXVSpellChecker.h"
#include "entry/MXVSpellCheckerEditSupport.h"
#include "entry/MXVSpellCheckerHighlighter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace {

// Function-local static shared by every field; it stays empty until setLargeEditorOpener is
// called.
MXVSpellCheckerCompleterTextEdit::LargeEditorOpener& largeEditorOpener()
{
    static MXVSpellCheckerCompleterTextEdit::LargeEditorOpener opener;
    return opener;
}

// Uses the language stored in the settings, or the system locale's when none is stored; when it is
// Chinese, the full-check entry is left out of the menu.
bool isChineseInterface()
{
    QVariant language;
    if (!CBtSettings::readValue(QLatin1String(SettingsKeys::Language), language))
        language = int(QLocale::system().language());
    return language.toInt() == QLocale::Chinese;
}

} // namespace

MXVSpellCheckerCompleterTextEdit::MXVSpellCheckerCompleterTextEdit(QWidget* parent)
    : MXVCompleterTextEdit(parent), m_highlighter(new MXVSpellCheckerHighlighter(document())),
      m_largeEditorButton(new QPushButton(this))
{
    m_largeEditorButton->setObjectName(QStringLiteral("largeEditorButton"));
    m_largeEditorButton->setFixedSize(16, 16);
    m_largeEditorButton->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-tableview-zoom1.png")));
    m_largeEditorButton->setIconSize(QSize(10, 10));
    // Shows an arrow over the button instead of the text cursor of the field underneath.
    m_largeEditorButton->setCursor(Qt::ArrowCursor);
    m_largeEditorButton->setToolTip(tr("Editor vergrößern"));
    // Hidden until setLargeEditorButtonEnabled turns it on.
    m_largeEditorButton->hide();
    connect(m_largeEditorButton, &QPushButton::clicked, this,
            &MXVSpellCheckerCompleterTextEdit::on_largeEditorButton_clicked);
    connect(this, &QTextEdit::cursorPositionChanged, this,
            &MXVSpellCheckerCompleterTextEdit::checkCursorPosition4LargeEditorButton);
}

void MXVSpellCheckerCompleterTextEdit::setLargeEditorOpener(LargeEditorOpener opener)
{
    largeEditorOpener() = std::move(opener);
}

void MXVSpellCheckerCompleterTextEdit::setLargeEditorButtonEnabled(bool enabled)
{
    m_largeEditorButtonEnabled = enabled;
    m_largeEditorButton->setVisible(enabled);
}

int MXVSpellCheckerCompleterTextEdit::visibleScrollBarWidth() const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->isVisible() ? bar->width() : 0;
}

void MXVSpellCheckerCompleterTextEdit::placeLargeEditorButton()
{
    const int f = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int sb = visibleScrollBarWidth();
    const QSize b = m_largeEditorButton->size();
    // Bottom right, left of a visible scroll bar with a 2-pixel gap: a 200 x 100 field with frame
    // 1 and no scroll bar puts the 16-pixel button at x 183, y 84.
    m_largeEditorButton->move(width() - b.width() - f - (sb ? sb + 2 : 0), height() - b.height() + 1 - f);
}

void MXVSpellCheckerCompleterTextEdit::resizeEvent(QResizeEvent* event)
{
    MXVCompleterTextEdit::resizeEvent(event);
    if (!m_largeEditorButtonEnabled)
        return;
    const int f = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int sb = visibleScrollBarWidth();
    const QSize b = m_largeEditorButton->size();
    // Here the inset is three frame widths: the same 200 x 100 field with frame 1 puts the button
    // at x 181, y 82.
    m_largeEditorButton->move(width() - b.width() - 3 * f - (sb ? sb + 2 : 0),
                              height() - b.height() + 1 - 3 * f);
}

void MXVSpellCheckerCompleterTextEdit::checkCursorPosition4LargeEditorButton()
{
    // Runs only while the field has focus and the button is enabled.
    if (!hasFocus() || !m_largeEditorButtonEnabled)
        return;
    const int f = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QSize b = m_largeEditorButton->size();
    m_largeEditorButton->move(width() - b.width() - 3 * f - visibleScrollBarWidth(),
                              height() - b.height() + 1 - 3 * f);
    // The caret's rectangle is in viewport coordinates; the button lives in the edit.
    const QRect caret = cursorRect().translated(viewport()->pos());
    // Hides the button whenever the caret would sit under it, and shows it again once the caret
    // moves away.
    m_largeEditorButton->setVisible(!caret.intersects(m_largeEditorButton->geometry()));
}

void MXVSpellCheckerCompleterTextEdit::on_largeEditorButton_clicked()
{
    if (largeEditorOpener())
        largeEditorOpener()(this);
}

QMenu* MXVSpellCheckerCompleterTextEdit::createContextMenu(const QPoint& viewportPos)
{
    // Remembered for slot_replaceWordBySuggestion and slot_add2Dictionary, which run after the
    // menu has closed and must find the same word again.
    m_contextMenuPos = viewportPos;
    if (!textCursor().hasSelection()) {
        // With a selection, or when spellingMenu returns null for a correct word or an inactive
        // checker, the standard menu is built instead.
        if (QMenu* menu = MXVSpellCheckerEditSupport::spellingMenu(this, viewportPos, this))
            return menu;
    }
    QMenu* menu = createStandardContextMenu();
    if (!isChineseInterface()) {
        menu->addSeparator();
        menu->addAction(tr("Rechtschreibung prüfen"), this,
                        &MXVSpellCheckerCompleterTextEdit::slot_checkSpelling);
    }
    return menu;
}

void MXVSpellCheckerCompleterTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseReleased();
    MXVCompleterTextEdit::mouseReleaseEvent(event);
}

void MXVSpellCheckerCompleterTextEdit::enterEvent(QEvent* event)
{
    // Highlighting is redone each time the mouse enters the field.
    slot_rehighlight();
    MXVCompleterTextEdit::enterEvent(event);
}

void MXVSpellCheckerCompleterTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu(event->pos());
    // exec blocks until the menu closes, so the menu can be deleted right after.
    menu->exec(event->globalPos());
    delete menu;
    event->accept();
}

void MXVSpellCheckerCompleterTextEdit::slot_replaceWordBySuggestion()
{
    // The sender is a suggestion action from spellingMenu, whose text is the replacement.
    if (auto* action = qobject_cast<QAction*>(sender()))
        MXVSpellCheckerEditSupport::replaceWord(this, m_contextMenuPos, action->text());
}

void MXVSpellCheckerCompleterTextEdit::slot_add2Dictionary()
{
    // Nothing is added while the checker is missing or switched off.
    if (!g_spellChecker || !g_spellChecker->isActive())
        return;
    MXVSpellCheckerEditSupport::addWordToDictionary(this, m_contextMenuPos);
}

void MXVSpellCheckerCompleterTextEdit::slot_checkSpelling()
{
    MXVSpellCheckerEditSupport::checkSpelling(this);
}

void MXVSpellCheckerCompleterTextEdit::slot_rehighlight()
{
    if (m_highlighter)
        m_highlighter->rehighlight();
}
