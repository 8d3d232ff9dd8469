/*
 * Keeps each column's editor kind and ends edits; derived delegates interpret the kinds and may
 * override finishEditing with their own conditions.
 */
#include "document/MXVItemDelegateBase.h"

#include <QAbstractItemView>
#include <QSqlTableModel>

MXVItemDelegateBase::MXVItemDelegateBase(int pageIndex, QObject* parent)
    : QStyledItemDelegate(parent), m_pageIndex(pageIndex)
{
}

void MXVItemDelegateBase::setColumnKind(int column, int kind)
{
    m_columnKinds.insert(column, kind);
}

void MXVItemDelegateBase::setFieldKind(QSqlTableModel* model, const QString& field, int kind)
{
    if (!model)
        return;
    const int column = model->fieldIndex(field);
    if (column < 0)
        return;
    setColumnKind(column, kind);
}

// Commits first, so the row receives the editor's value before it closes; this base version always
// returns true.
bool MXVItemDelegateBase::finishEditing(QWidget* editor)
{
    emit commitData(editor);
    emit closeEditor(editor, NoHint);
    return true;
}
