#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// An ordered list of (id, text) pairs: the text for display and edit, the id in the user role.
class MXVIntModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit MXVIntModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void append(int id, const QString& text);
    // The id of the first pair whose text equals text exactly; -1 when none.
    int idForText(const QString& text) const;
    // The first row with that id; an invalid index when none.
    QModelIndex indexForId(int id) const;
    QStringList texts() const;

private:
    QList<QPair<int, QString>> m_items;
};
