#pragma once

#include "entry/MXVCompleterTextEdit.h"

#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <functional>

class MXVSqlTableModel;
class QMenu;
class QPushButton;
class MXVSpellCheckerHighlighter;

// The completing text edit of the report texts and long table cells, with
// spell checking and a button that opens the enlarged rich-text editor.
class MXVSpellCheckerCompleterTextEdit : public MXVCompleterTextEdit
{
    Q_OBJECT

public:
    explicit MXVSpellCheckerCompleterTextEdit(QWidget* parent = nullptr);

    void setLargeEditorButtonEnabled(bool enabled);
    bool isLargeEditorButtonEnabled() const { return m_largeEditorButtonEnabled; }
    void placeLargeEditorButton();
    QPushButton* largeEditorButton() const { return m_largeEditorButton; }

    void setFieldName(const QString& name) { m_fieldName = name; }
    QString fieldName() const { return m_fieldName; }
    void setModelIndex(const QModelIndex& index) { m_modelIndex = index; }
    QModelIndex modelIndex() const { return m_modelIndex; }
    void setModel(MXVSqlTableModel* model) { m_model = model; }
    MXVSqlTableModel* model() const { return m_model; }
    void setKind(int kind) { m_kind = kind; }
    int kind() const { return m_kind; }

    // The menu a right click at the viewport position shows; the caller runs and deletes it.
    QMenu* createContextMenu(const QPoint& viewportPos);

    // The enlarged rich-text editor lives above this field; it registers how it is
    // opened for a field. Without one the button opens nothing.
    using LargeEditorOpener = std::function<void(MXVSpellCheckerCompleterTextEdit*)>;
    static void setLargeEditorOpener(LargeEditorOpener opener);

signals:
    void openEditor(QModelIndex index);
    void mouseReleased();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

public slots:
    void slot_replaceWordBySuggestion();
    void slot_add2Dictionary();
    void slot_checkSpelling();
    void on_largeEditorButton_clicked();
    void checkCursorPosition4LargeEditorButton();
    void slot_rehighlight();

private:
    int visibleScrollBarWidth() const;

    MXVSpellCheckerHighlighter* m_highlighter;
    QPoint m_contextMenuPos;
    QString m_fieldName;
    QModelIndex m_modelIndex;
    QPushButton* m_largeEditorButton;
    bool m_largeEditorButtonEnabled = false;
    MXVSqlTableModel* m_model = nullptr;
    int m_kind = -1;
};
