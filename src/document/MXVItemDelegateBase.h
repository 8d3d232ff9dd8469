#pragma once

#include <QAbstractItemView>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QSqlTableModel;

// The cell editor delegate of the section, company and address tables, as far as
// the table models know it: a map from column to editor kind and the view it
// serves. The report editor's delegate derives from it and decides what each
// editor kind means; the table models only assign the numbers.
class MXVItemDelegateBase : public QStyledItemDelegate
{
    Q_OBJECT
public:
    MXVItemDelegateBase(int pageIndex, QObject* parent);

    int pageIndex() const { return m_pageIndex; }

    void setView(QAbstractItemView* view) { m_view = view; }
    QAbstractItemView* view() const { return m_view; }

    // Records the editor kind of one column, replacing an earlier one.
    void setColumnKind(int column, int kind);
    // The same for the model's column of that field; nothing when there is no such field.
    void setFieldKind(QSqlTableModel* model, const QString& field, int kind);
    // The editor kind of a column; 0 when none was given.
    int columnKind(int column) const { return m_columnKinds.value(column, 0); }
    QMap<int, int> columnKinds() const { return m_columnKinds; }

    bool isEditingAllowed() const { return m_editingAllowed; }
    void setEditingAllowed(bool allowed) { m_editingAllowed = allowed; }

    // Ends the edit in one of this delegate's open editors as leaving the cell
    // does, wherever the focus is: what the editor shows goes to its row, then
    // the editor closes. False when the editor cannot end now (it runs a box
    // of its own); it stays open then.
    virtual bool finishEditing(QWidget* editor);

signals:
    void hoursChangedByUser(QModelIndex index);
    void timeRecordingTimeChangedByUser(QModelIndex index, bool from);

private:
    int m_pageIndex;
    QPointer<QAbstractItemView> m_view;
    QMap<int, int> m_columnKinds;
    bool m_editingAllowed = true;
};
