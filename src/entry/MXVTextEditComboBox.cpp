/*
 * Builds a picker for deficiency descriptions: a frameless tool window holding a spell-checking
 * text field with a small list button, and a list of id-tagged texts from an MXVIntModel. Items
 * are added with their ids. When the field is shown, it builds a completer from the picker's
 * texts. The button opens the list over the picker, and a click copies the item's text and id back
 * to the field. When the field loses focus with changed text, the picker selects the first item
 * with that exact text, and it forwards the focus loss as its own so the item view can close the
 * editor. Placement maps the anchor-relative position to screen coordinates once, then shifts the
 * window to fit the screen and restores the saved positions when the list closes.
 */
#include "entry/MXVTextEditComboBox.h"

#include "entry/CompleterTyping.h"
#include "entry/MXVCompleterButton.h"
#include "entry/MXVIntModel.h"

#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

namespace {

// Style sheet of the list button, applied in the text field's constructor.
const char* const kButtonStyle =
    "QToolButton {margin: 1px;border-color: #0c457e;border-style: outset;border-radius: 3px;border-width: "
    "1px;color: black;background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffff6a, stop: 1 "
    "#b4b4b4);}QToolButton:hover!pressed {background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0 #fbfd67, stop: 1 #fff7be);}";

QRect screenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a fixed 1024×768 rectangle at the origin still gives fitOnScreen
    // bounds.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// --- list -----------------------------------------------------------------------------

MXVTextEditComboBoxListView::MXVTextEditComboBoxListView(QWidget* parent) : QListView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("QListView::item:hover{background-color: rgb(51,153,255); color: white};"));
    // The list only picks items; no trigger opens an editor, and the picker's slot_itemClicked
    // takes the choice.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setToolTip(tr("Wählen Sie den Mangel aus, dem das Foto zugeordnet werden soll."));
}

// --- text field --------------------------------------------------------------------------

MXVTextEditComboBoxTextEdit::MXVTextEditComboBoxTextEdit(QWidget* parent)
    : MXVSpellCheckerTextEdit(parent), m_listButton(createCompleterButton(this))
{
    // The button shows only while the field has focus: focusInEvent shows it and focusOutEvent
    // hides it.
    m_listButton->hide();
    m_listButton->setMinimumSize(16, 14);
    m_listButton->setToolTip(tr("Mängel-Auswahlliste öffnen"));
    m_listButton->setStyleSheet(QLatin1String(kButtonStyle));
    connect(this, &QTextEdit::cursorPositionChanged, this,
            &MXVTextEditComboBoxTextEdit::slot_checkCursorPosition);
}

void MXVTextEditComboBoxTextEdit::setCompleter(QCompleter* completer)
{
    // A previous completer is disconnected and deleted, so the field holds at most one; a null
    // argument leaves none.
    if (m_completer) {
        m_completer->disconnect(this);
        delete m_completer;
    }
    m_completer = completer;
    if (!completer)
        return;
    completer->setWidget(this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    CompleterTyping::passClicksOutsidePopup(completer);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            &MXVTextEditComboBoxTextEdit::slot_insertCompletion);
}

void MXVTextEditComboBoxTextEdit::slot_insertCompletion(const QString& text)
{
    QTextCursor cursor = textCursor();
    // Selects from the caret back to the start of its paragraph, so only that typed part is
    // replaced. Example: with the caret after "Ris" on the second line, activating "Riss" changes
    // just that text.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    setTextCursor(cursor);
}

void MXVTextEditComboBoxTextEdit::placeButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QScrollBar* bar = verticalScrollBar();
    const int barWidth = bar->isVisible() ? bar->width() : 0;
    // Top right corner inside the frame, left of a visible vertical scroll bar. Example: width
    // 200, button 16, frame 1, visible bar 12 gives x 171, y 2.
    m_listButton->move(width() - m_listButton->width() - frame - barWidth, frame + 1);
}

void MXVTextEditComboBoxTextEdit::slot_checkCursorPosition()
{
    // Without focus the button is hidden and must stay so.
    if (!hasFocus())
        return;
    placeButton();
    // cursorRect is in viewport coordinates; adding the viewport's offset matches the button's
    // geometry, so the button hides while the caret lies under it.
    const QRect caret = cursorRect().translated(viewport()->pos());
    m_listButton->setVisible(!caret.intersects(m_listButton->geometry()));
}

void MXVTextEditComboBoxTextEdit::focusInEvent(QFocusEvent* event)
{
    MXVSpellCheckerTextEdit::focusInEvent(event);
    placeButton();
    m_listButton->show();
    // The baseline focusOutEvent compares against, so a focus change without edits emits nothing.
    m_textAtFocusIn = toPlainText();
}

void MXVTextEditComboBoxTextEdit::focusOutEvent(QFocusEvent* event)
{
    MXVSpellCheckerTextEdit::focusOutEvent(event);
    m_listButton->hide();
    const QString text = toPlainText();
    if (text != m_textAtFocusIn) {
        m_textAtFocusIn = text;
        emit textModifiedByUser(text);
    }
}

void MXVTextEditComboBoxTextEdit::keyPressEvent(QKeyEvent* event)
{
    // CompleterTyping decides how the key meets the completer popup; the lambda lets it hand keys
    // on to the base class's handler.
    CompleterTyping::handleKey(this, m_completer, event,
                               [this](QKeyEvent* e) { MXVSpellCheckerTextEdit::keyPressEvent(e); });
}

void MXVTextEditComboBoxTextEdit::resizeEvent(QResizeEvent* event)
{
    MXVSpellCheckerTextEdit::resizeEvent(event);
    // The button stays 16×14 whatever the field's size, then is placed for the new width.
    m_listButton->resize(16, 14);
    placeButton();
}

void MXVTextEditComboBoxTextEdit::showEvent(QShowEvent* event)
{
    MXVSpellCheckerTextEdit::showEvent(event);
    // A field with another parent gets no completer and no screen fitting.
    auto* picker = qobject_cast<MXVTextEditComboBox*>(parentWidget());
    if (!picker)
        return;
    picker->keepTextFieldOnScreen();
    // Matches case-sensitively, as the completer does by default.
    auto* completer = new QCompleter(picker->items(), this);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    setCompleter(completer);
}

void MXVTextEditComboBoxTextEdit::hideEvent(QHideEvent* event)
{
    MXVSpellCheckerTextEdit::hideEvent(event);
    if (auto* picker = qobject_cast<MXVTextEditComboBox*>(parentWidget()))
        picker->clearMovedByTextField();
}

// --- picker ----------------------------------------------------------------------------------

MXVTextEditComboBox::MXVTextEditComboBox(QWidget* parent, bool help)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_list(new MXVTextEditComboBoxListView(this)),
      m_model(new MXVIntModel(this)), m_textField(new MXVTextEditComboBoxTextEdit(this)), m_anchor(parent)
{
    // The picker's parent is also the anchor whose coordinates placeOnScreen turns into screen
    // coordinates.
    setFocusPolicy(Qt::StrongFocus);
    m_list->setModel(m_model);
    m_list->hide();
    m_textField->setFocusPolicy(Qt::StrongFocus);
    if (help)
        m_textField->setToolTip(tr(
            "<p style='white-space:pre'><b>Ein Foto einem vorhandenen Mangel zuordnen:</b><br>Wählen Sie "
            "einen "
            "Mangel durch Klick auf den Pfeil rechts oben in diesem Feld.<br><br><b>Die Zuordnung wieder "
            "aufheben:</b><br>Löschen Sie den Text im Feld Mängelbeschreibung.<br><br><b>Einen neuen Mangel "
            "erfassen:</b><br>Geben Sie eine neue Mängelbeschreibung ein. Das Foto wird dem neuen Mangel "
            "zugeordnet.<br><br><b>Die Mängelbeschreibung ändern:</b><br>Ändern Sie den "
            "Mängelbeschreibungstext.<br>Der Mängelbeschreibungstext wird im Mangel<br>und bei allen dem "
            "Mangel zugeordneten Fotos geändert."));
    // Tooltips, Escape in the list, the list's show and hide, and the field's focus loss all pass
    // through eventFilter.
    installEventFilter(this);
    m_textField->installEventFilter(this);
    m_list->installEventFilter(this);
    connect(m_textField->listButton(), &QToolButton::clicked, this,
            &MXVTextEditComboBox::slot_tbOpenBoxClicked);
    connect(m_list, &QListView::clicked, this, &MXVTextEditComboBox::slot_itemClicked);
    connect(m_textField, &MXVTextEditComboBoxTextEdit::textModifiedByUser, this,
            &MXVTextEditComboBox::slot_checkModifiedText);
}

MXVTextEditComboBox::~MXVTextEditComboBox()
{
    // Closing the window hides and unfocuses the parts; that must not reach
    // this object any more once its own part is gone.
    m_textField->disconnect(this);
    m_list->disconnect(this);
    m_textField->removeEventFilter(this);
    m_list->removeEventFilter(this);
    removeEventFilter(this);
}

void MXVTextEditComboBox::addItem(const QString& text, int id)
{
    // Blank or whitespace-only texts are skipped.
    if (!text.trimmed().isEmpty())
        m_model->append(id, text);
}

QStringList MXVTextEditComboBox::items() const
{
    return m_model->texts();
}

QString MXVTextEditComboBox::text() const
{
    return m_textField->toPlainText();
}

bool MXVTextEditComboBox::setCurrentId(int id)
{
    const QModelIndex index = m_model->indexForId(id);
    // An unknown id sets the current id to -1 and leaves the list and text unchanged.
    if (!index.isValid()) {
        m_currentId = -1;
        return false;
    }
    m_list->setCurrentIndex(index);
    m_currentId = id;
    m_textField->setPlainText(index.data().toString());
    return true;
}

bool MXVTextEditComboBox::setCurrentText(const QString& text)
{
    // The first deficiency of that description, as typing cannot tell equal ones apart.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Exact, case-sensitive comparison of the whole text.
        const QModelIndex index = m_model->index(row, 0);
        if (index.data().toString() != text)
            continue;
        m_list->setCurrentIndex(index);
        m_currentId = index.data(Qt::UserRole).toInt();
        // Only a different text is written, since setPlainText would reset the cursor.
        if (m_textField->toPlainText() != text)
            m_textField->setPlainText(text);
        return true;
    }
    // No match leaves the current id as it was, so a new typed description keeps the previous id.
    return false;
}

void MXVTextEditComboBox::resizeParts(int width, int height)
{
    m_textField->resize(width, height);
    // The list is twice the field's size; listHidden halves it back. Example: a 300×40 field gives
    // a 600×80 list.
    m_list->resize(2 * width, 2 * height);
}

void MXVTextEditComboBox::slot_tbOpenBoxClicked()
{
    if (m_model->rowCount() == 0)
        return;
    // show() triggers listShown through the filter, which resizes the picker first, so rect()
    // below is already the list's size.
    m_list->show();
    m_list->setGeometry(rect());
    m_list->setFocus();
}

void MXVTextEditComboBox::slot_itemClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The id is read from Qt::UserRole, as setCurrentText does.
    m_currentId = index.data(Qt::UserRole).toInt();
    m_textField->setPlainText(index.data().toString());
    m_textField->setFocus();
    m_textField->moveCursor(QTextCursor::End);
    // The Hide event shrinks the picker and undoes any shift made for the list.
    m_list->hide();
}

void MXVTextEditComboBox::slot_checkModifiedText(const QString& text)
{
    // Matching text selects that item's id; any other text keeps the current id.
    setCurrentText(text);
}

void MXVTextEditComboBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus given to the picker goes on to the field, with the caret at the end.
    m_textField->setFocus();
    m_textField->moveCursor(QTextCursor::End);
}

void MXVTextEditComboBox::showEvent(QShowEvent* event)
{
    // Placed before the base show so the window appears at its final position.
    placeOnScreen();
    QWidget::showEvent(event);
}

void MXVTextEditComboBox::placeOnScreen()
{
    // Once per picker: a second call would map an already global position again.
    if (m_placed)
        return;
    // The item view gave the position in the anchor's coordinates.
    if (m_anchor)
        move(m_anchor->mapToGlobal(pos()));
    m_placed = true;
}

bool MXVTextEditComboBox::fitOnScreen(const QSize& size)
{
    const QRect screen = screenGeometry();
    QPoint at = pos();
    // Too low: moves up by its own height, above the anchor. Example: screen bottom 767, y 700,
    // height 100: 800 > 768, so y becomes 600. Too far left or right: clamped to the edge.
    if (at.y() + size.height() > screen.bottom() + 1)
        at.ry() -= size.height();
    if (at.x() < screen.left())
        at.setX(screen.left());
    if (at.x() + size.width() > screen.right() + 1)
        at.setX(screen.right() + 1 - size.width());
    // Returns whether the window had to move.
    if (at == pos())
        return false;
    move(at);
    return true;
}

void MXVTextEditComboBox::keepTextFieldOnScreen()
{
    placeOnScreen();
    // The flag and saved position record a move only when the field itself needed it.
    m_movedByTextField = false;
    const QPoint before = pos();
    if (fitOnScreen(m_textField->size())) {
        m_savedPos = before;
        m_movedByTextField = true;
    }
}

void MXVTextEditComboBox::listShown()
{
    resize(m_list->size());
    // The position before the list's own fit, restored by listHidden if the list moved the picker.
    if (m_placed)
        m_list->savedPos = pos();
    // Undoes the field's shift first so the list fits from the original place.
    if (m_movedByTextField)
        move(m_savedPos);
    m_list->moved = fitOnScreen(m_list->size());
}

void MXVTextEditComboBox::listHidden()
{
    // Halving the list size gives back the field size set by resizeParts.
    resize(m_list->width() / 2, m_list->height() / 2);
    if (m_list->moved)
        move(m_list->savedPos);
    m_list->moved = false;
}

bool MXVTextEditComboBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        if (watched == m_textField) {
            // The long help shows once per picker.
            if (!m_toolTipOnce)
                return true;
            m_toolTipOnce = false;
            return false;
        }
        // The picker's own tooltips are always dropped.
        if (watched == this)
            return true;
        break;
    case QEvent::KeyPress:
        // Escape closes the list and returns to the field without changing the choice.
        if (watched == m_list && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_textField->setFocus();
            m_list->hide();
            return true;
        }
        break;
    case QEvent::Show:
        if (watched == m_list)
            listShown();
        break;
    case QEvent::Hide:
        if (watched == m_list)
            listHidden();
        break;
    case QEvent::FocusOut:
        if (watched == m_textField) {
            // The item view watches the picker: it closes the editor and takes the data.
            QFocusEvent focusOut(QEvent::FocusOut, static_cast<QFocusEvent*>(event)->reason());
            // Sent to the picker synchronously, before the field's own event goes on, with the
            // same focus reason.
            QApplication::sendEvent(this, &focusOut);
        }
        break;
    default:
        break;
    }
    // Every other case falls through to QWidget's filter, which does not block the event.
    return QWidget::eventFilter(watched, event);
}
