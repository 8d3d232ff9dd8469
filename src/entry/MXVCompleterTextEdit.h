#pragma once

#include "entry/MXVCompleter.h"

#include <QPointer>
#include <QString>
#include <QTextEdit>

class QToolButton;

// A text edit that offers the texts typed into its field before, through a
// popup while typing, a small button at its top right corner and Ctrl+E.
class MXVCompleterTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit MXVCompleterTextEdit(QWidget* parent = nullptr);
    ~MXVCompleterTextEdit() override;

    void setCompleter(MXVCompleter* completer);
    void setCompleterEnabled(bool enabled);
    MXVCompleter* completer() const { return m_completer; }
    QToolButton* completerButton() const { return m_button; }

    QString textUnderCursor() const;

signals:
    void updateCompleter(const QString& text);

public slots:
    void insertCompletion(const QString& displayText);
    void checkCursorPosition();
    void on_toolButtonCompleter_clicked(bool checked);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton(int scrollBarWidth);
    void reserveButtonRoom();
    void openPopupAtCursor();

    QPointer<MXVCompleter> m_completer;
    QToolButton* m_button;
};
