#pragma once

#include "entry/MXVSpellCheckerTextEdit.h"

#include <QCompleter>
#include <QListView>
#include <QPointer>
#include <QString>
#include <QWidget>

class MXVIntModel;
class QToolButton;

// The list of the report's deficiencies that the picker opens.
class MXVTextEditComboBoxListView : public QListView
{
    Q_OBJECT

public:
    explicit MXVTextEditComboBoxListView(QWidget* parent);

    // Where the picker stood before the list moved it, and whether it did.
    QPoint savedPos;
    bool moved = false;
};

// The picker's description field: spell-checked, with a completer over the
// deficiencies' descriptions and a button that opens their list.
class MXVTextEditComboBoxTextEdit : public MXVSpellCheckerTextEdit
{
    Q_OBJECT

public:
    explicit MXVTextEditComboBoxTextEdit(QWidget* parent);

    QToolButton* listButton() const { return m_listButton; }
    QCompleter* completer() const { return m_completer; }
    // Replaces the completer; the old one is disconnected and deleted.
    void setCompleter(QCompleter* completer);

signals:
    void textModifiedByUser(const QString& text);

public slots:
    void slot_insertCompletion(const QString& text);
    void slot_checkCursorPosition();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeButton();

    QString m_textAtFocusIn;
    QPointer<QCompleter> m_completer;
    QToolButton* m_listButton;
};

// The cell editor of a photo's deficiency: a description field over a list of
// the report's deficiencies. It is a frameless tool window, so that it can
// reach beyond its cell, and it keeps itself fully on the screen.
class MXVTextEditComboBox : public QWidget
{
    Q_OBJECT

public:
    MXVTextEditComboBox(QWidget* parent, bool help);
    ~MXVTextEditComboBox() override;

    // An opaque pointer that the cell editor keeps here.
    void setContext(void* context) { m_context = context; }
    void* context() const { return m_context; }

    // Adds a deficiency; a description of blanks only is left out.
    void addItem(const QString& text, int id);
    QStringList items() const;
    QString text() const;
    int currentId() const { return m_currentId; }
    bool setCurrentId(int id);
    bool setCurrentText(const QString& text);
    // The field takes the cell's size, the list twice as much.
    void resizeParts(int width, int height);

    MXVTextEditComboBoxTextEdit* textField() const { return m_textField; }
    MXVTextEditComboBoxListView* listView() const { return m_list; }
    MXVIntModel* model() const { return m_model; }

    // Called by the text field when it is shown or hidden.
    void keepTextFieldOnScreen();
    void clearMovedByTextField() { m_movedByTextField = false; }

public slots:
    void slot_tbOpenBoxClicked();
    void slot_itemClicked(const QModelIndex& index);
    void slot_checkModifiedText(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeOnScreen();
    // Moves the picker so that a rectangle of that size at its place is on the screen; true when it moved.
    bool fitOnScreen(const QSize& size);
    void listShown();
    void listHidden();

    void* m_context = nullptr;
    MXVTextEditComboBoxListView* m_list;
    MXVIntModel* m_model;
    MXVTextEditComboBoxTextEdit* m_textField;
    QPointer<QWidget> m_anchor;
    bool m_placed = false;
    int m_currentId = -1;
    bool m_movedByTextField = false;
    QPoint m_savedPos;
    bool m_toolTipOnce = true;
};
