#pragma once

#include "entry/MXVCompleter.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>

class QToolButton;

// A line edit that offers the texts typed into its field before, through a
// popup while typing, a small button at its right edge and Ctrl+E.
class MXVCompleterLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MXVCompleterLineEdit(QWidget* parent = nullptr);

    void setCompleterConfig(int regIdx, const QString& table, int tableID, const QString& field,
                            int columnID);
    void rebuildCompleter();
    void setCompleter(MXVCompleter* completer);
    void setCompleterEnabled(bool enabled);

    MXVCompleter* completer() const { return m_completer; }
    QToolButton* completerButton() const { return m_button; }

public slots:
    void insertCompletion(const QString& displayText);
    void on_toolButtonCompleter_clicked(bool checked);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_button;
    int m_regIdx = -1;
    QString m_table;
    QString m_field;
    int m_tableID = 0;
    int m_columnID = 0;
    QPointer<MXVCompleter> m_completer;
};
