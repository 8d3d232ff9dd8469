/*
 * Keeps widgets in step with one row of an MXVSqlTableModel, each widget tied to a column through
 * a named property. setCurrentRow and the model's dataChanged signal push cell values into the
 * widgets through populate; submitRow writes back the widget values that differ with setData.
 * Under AutoSubmit, a mapped widget losing the focus other than to a popup submits the current
 * row. TypingCursor keeps the caret and selection of the focused field across a rewrite that
 * leaves its text unchanged, and submitRow restores an HTML text edit's caret itself. Row checks
 * call fetchAll first, so rows the model has not yet fetched count.
 */
#include "entry/MXVDataWidgetMapper.h"

#include "document/MXVSqlTableModel.h"

#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {
// Property name for which submitRow treats a QTextEdit as holding HTML.
const QByteArray kHtml("html");

// The value a cleared widget shows: empty, of the same type as its current value.
QVariant emptyValueLike(const QVariant& value)
{
    // A string clears to an empty string, a date or time to an invalid one, a bool to false; any
    // other type becomes a null value of the same type.
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::QString:
        return QString();
    case QMetaType::QDate:
        return QDate();
    case QMetaType::QTime:
        return QTime();
    case QMetaType::QDateTime:
        return QDateTime();
    case QMetaType::Bool:
        return false;
    default:
        return QVariant(value.type());
    }
}
// The cursor of the field the user is typing in: a value written again that
// reads the same (a store while typing) leaves it where it was.
class TypingCursor
{
public:
    // Only the widget holding the focus is recorded; the others are rewritten without restoring
    // anything.
    explicit TypingCursor(QWidget* widget)
    {
        if (widget != QApplication::focusWidget())
            return;
        if ((m_line = qobject_cast<QLineEdit*>(widget))) {
            m_text = m_line->text();
            m_position = m_line->cursorPosition();
            m_selectionStart = m_line->selectionStart();
            // Selection length in characters, from the selected text.
            m_selectionLength = m_line->selectedText().size();
        } else if ((m_edit = qobject_cast<QTextEdit*>(widget))) {
            m_text = m_edit->toPlainText();
            m_position = m_edit->textCursor().position();
            m_anchor = m_edit->textCursor().anchor();
            m_scroll = m_edit->verticalScrollBar()->value();
        }
    }

    void restore()
    {
        // Nothing is restored once the text reads differently, since the old positions would not
        // fit it.
        if (m_line && m_line->text() == m_text) {
            // The selection's direction is rebuilt: start 2, length 3 with the caret at 2 gives
            // setSelection(5, -3), leaving the caret at 2; with the caret at 5 it gives
            // setSelection(2, 3).
            if (m_selectionStart >= 0 && m_selectionLength > 0)
                m_line->setSelection(m_position == m_selectionStart ? m_selectionStart + m_selectionLength
                                                                    : m_selectionStart,
                                     m_position == m_selectionStart ? -m_selectionLength : m_selectionLength);
            else
                m_line->setCursorPosition(m_position);
        } else if (m_edit && m_edit->toPlainText() == m_text) {
            QTextCursor cursor(m_edit->document());
            // Anchor first, then position with KeepAnchor, keeps both the selection and its
            // direction.
            cursor.setPosition(m_anchor);
            cursor.setPosition(m_position, QTextCursor::KeepAnchor);
            m_edit->setTextCursor(cursor);
            // The scroll value goes back last, as setting the cursor may scroll the view.
            m_edit->verticalScrollBar()->setValue(m_scroll);
        }
    }

private:
    QLineEdit* m_line = nullptr;
    QTextEdit* m_edit = nullptr;
    QString m_text;
    int m_position = 0;
    int m_anchor = 0;
    int m_selectionStart = -1;
    int m_selectionLength = 0;
    int m_scroll = 0;
};

} // namespace

MXVDataWidgetMapper::MXVDataWidgetMapper(QObject* parent) : QObject(parent) {}

void MXVDataWidgetMapper::setModel(MXVSqlTableModel* model)
{
    // The old model's signal and every mapping are dropped, so mappings must be added after
    // setModel.
    if (m_model) {
        disconnect(m_model, &QAbstractItemModel::dataChanged, this,
                   &MXVDataWidgetMapper::slot_model_dataChanged);
        clearMapping();
    }
    m_model = model;
    if (m_model)
        connect(m_model, &QAbstractItemModel::dataChanged, this,
                &MXVDataWidgetMapper::slot_model_dataChanged);
}

void MXVDataWidgetMapper::addMapping(QWidget* widget, int column, const QByteArray& propertyName)
{
    // Maps are keyed by column, so a later mapping of the same column replaces the earlier
    // widget's entry.
    m_widgets.insert(column, QPointer<QWidget>(widget));
    m_propertyNames.insert(column, propertyName);
    // The filter brings focus-out events to eventFilter for automatic submission.
    if (widget)
        widget->installEventFilter(this);
}

void MXVDataWidgetMapper::clearMapping()
{
    for (const QPointer<QWidget>& widget : qAsConst(m_widgets)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_widgets.clear();
    m_propertyNames.clear();
}

bool MXVDataWidgetMapper::isValidRow(int row)
{
    if (!m_model)
        return false;
    // Without fetchAll, rowCount would count only the rows fetched so far, and a later row would
    // count as invalid.
    m_model->fetchAll();
    return row >= 0 && row < m_model->rowCount();
}

int MXVDataWidgetMapper::currentRow()
{
    // Checked anew on each call: if the model shrank, e.g. row 5 of 3 rows, the row resets to -1.
    if (m_currentRow >= 0 && isValidRow(m_currentRow))
        return m_currentRow;
    m_currentRow = -1;
    return -1;
}

bool MXVDataWidgetMapper::setCurrentRow(int row)
{
    if (m_model)
        m_model->fetchAll();
    if (isValidRow(row)) {
        m_currentRow = row;
        // -1 and -1 fill every mapped column.
        populate(row, -1, -1);
        emit currentRowChanged(row);
        return true;
    }
    m_currentRow = -1;
    // An invalid row empties the widgets and emits no currentRowChanged.
    clearWidgets();
    return false;
}

bool MXVDataWidgetMapper::populate(int row, int firstColumn, int lastColumn)
{
    if (!isValidRow(row))
        return false;
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        const int column = it.key();
        QWidget* widget = it.value();
        // -1 leaves that side unbounded; (2, 4) updates columns 2 to 4 only.
        if (!widget || (firstColumn != -1 && column < firstColumn) ||
            (lastColumn != -1 && column > lastColumn))
            continue;
        TypingCursor cursor(widget);
        widget->setProperty(m_propertyNames.value(column).constData(),
                            m_model->data(m_model->index(row, column), Qt::EditRole));
        cursor.restore();
    }
    return true;
}

bool MXVDataWidgetMapper::submitRow(int row)
{
    if (!isValidRow(row))
        return false;
    // Writing a cell makes the model report the change, which sets the value
    // back into its widget; walk a copy so that nothing changes under the loop.
    const QMap<int, QPointer<QWidget>> widgets = m_widgets;
    const QMap<int, QByteArray> names = m_propertyNames;
    for (auto it = widgets.cbegin(); it != widgets.cend(); ++it) {
        const int column = it.key();
        QWidget* widget = it.value();
        if (!widget)
            continue;
        const QByteArray name = names.value(column);
        QVariant value = widget->property(name.constData());
        const QModelIndex index = m_model->index(row, column);
        // Unchanged values are not written, so no change signal comes back for them.
        if (value == m_model->data(index, Qt::EditRole))
            continue;

        // Only a QTextEdit mapped through the "html" property gets the HTML handling below.
        auto* textEdit = name == kHtml ? qobject_cast<QTextEdit*>(widget) : nullptr;
        int position = 0;
        int anchor = 0;
        bool hadSelection = false;
        int scrollValue = 0;
        if (textEdit) {
            const QTextCursor cursor = textEdit->textCursor();
            position = cursor.position();
            hadSelection = cursor.hasSelection();
            anchor = cursor.anchor();
            scrollValue = textEdit->verticalScrollBar()->value();
            // An HTML skeleton around no visible text is stored as an empty string.
            if (QTextDocumentFragment::fromHtml(value.toString()).toPlainText().isEmpty()) {
                value = QString();
                // An empty skeleton over a cell that is already empty writes nothing.
                if (value == m_model->data(index, Qt::EditRole))
                    continue;
            }
        }

        // The model's change signal comes back through slot_model_dataChanged and rewrites the
        // edit's HTML, which moves its caret; the cursor saved above is put back next.
        m_model->setData(index, value, Qt::EditRole);

        if (textEdit) {
            QTextCursor cursor(textEdit->document());
            // characterCount includes the closing paragraph separator, so the last caret position
            // is one less; saved positions are clamped because the stored text can be shorter,
            // e.g. an empty document gives end 0.
            const int end = qMax(0, textEdit->document()->characterCount() - 1);
            if (hadSelection) {
                cursor.setPosition(qBound(0, anchor, end));
                cursor.setPosition(qBound(0, position, end), QTextCursor::KeepAnchor);
            } else {
                cursor.setPosition(qBound(0, position, end));
            }
            textEdit->setTextCursor(cursor);
            textEdit->verticalScrollBar()->setValue(scrollValue);
        }
    }
    return true;
}

bool MXVDataWidgetMapper::submit()
{
    const int row = currentRow();
    // Without a valid row nothing is stored, the widgets are emptied and false is returned.
    if (row >= 0)
        return submitRow(row);
    clearWidgets();
    return false;
}

void MXVDataWidgetMapper::clearWidgets()
{
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        QWidget* widget = it.value();
        if (!widget)
            continue;
        const QByteArray& name = m_propertyNames[it.key()];
        // Each widget gets an empty value of its property's current type, e.g. an empty string for
        // a text property.
        widget->setProperty(name.constData(), emptyValueLike(widget->property(name.constData())));
    }
}

void MXVDataWidgetMapper::slot_model_dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    const int row = currentRow();
    // Only a change that spans the current row refreshes widgets, and only in the changed columns.
    if (row == -1 || row < topLeft.row() || row > bottomRight.row())
        return;
    populate(row, topLeft.column(), bottomRight.column());
}

bool MXVDataWidgetMapper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && m_submitPolicy == AutoSubmit) {
        const auto* focusEvent = static_cast<QFocusEvent*>(event);
        // Focus going to a popup, such as the suggestion list, stores nothing.
        if (focusEvent->reason() != Qt::PopupFocusReason) {
            for (const QPointer<QWidget>& widget : qAsConst(m_widgets)) {
                if (widget && widget == watched) {
                    // If the current row is no longer valid, currentRow gives -1 and submitRow
                    // writes nothing.
                    submitRow(currentRow());
                    break;
                }
            }
        }
    }
    // The event is never consumed, so the widget still receives its focus-out.
    return QObject::eventFilter(watched, event);
}
