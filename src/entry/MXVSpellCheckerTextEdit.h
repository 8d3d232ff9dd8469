#pragma once

#include <QPoint>
#include <QTextEdit>

class QMenu;
class MXVSpellCheckerHighlighter;

// A text edit that marks misspelt words and offers suggestions in its context menu.
class MXVSpellCheckerTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit MXVSpellCheckerTextEdit(QWidget* parent = nullptr);

    // The menu a right click at the viewport position shows; the caller runs and deletes it.
    QMenu* createContextMenu(const QPoint& viewportPos);

protected:
    void enterEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

public slots:
    void slot_replaceWordBySuggestion();
    void slot_add2Dictionary();
    void slot_checkSpelling();
    void slot_rehighlight();

private:
    MXVSpellCheckerHighlighter* m_highlighter;
    QPoint m_contextMenuPos;
};
