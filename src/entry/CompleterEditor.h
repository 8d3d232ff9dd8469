#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QItemDelegate>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QStringListModel>

#include <memory>

class QCloseEvent;
class QSortFilterProxyModel;

namespace Ui {
class CompleterEditorClass;
}

// The editable copy of one list's texts; remembers whether it was changed.
class CompleterStringListModel : public QStringListModel
{
    Q_OBJECT

public:
    CompleterStringListModel(const QStringList& values, QObject* parent);

    bool modified = false;

    // Dropping a moved text writes it back through the string list; a drop
    // lands before the row it is dropped on, never inside it.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    void sl_dataChanged();
};

// One suggestion list as the editor shows it.
class CompleterInfo : public QObject
{
    Q_OBJECT

public:
    explicit CompleterInfo(QObject* parent) : QObject(parent) {}

    int regIdx = 0;
    QString table;
    QString field;
    bool enabled = true;
    bool simple = false;
    bool modified = false;
    QStringList values;
    CompleterStringListModel* valuesModel = nullptr;
};

// The lists in load order: "Feld" (tab title, table, field) and "Aktiv".
class CompleterModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The role the editor sorts by: the list's tab index.
    static constexpr int SortRole = Qt::UserRole + 1;

    CompleterModel(const QList<CompleterInfo*>& lists, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setAllEnabled(bool enabled);
    CompleterInfo* list(int row) const { return m_lists.value(row); }

private:
    QList<CompleterInfo*> m_lists;
};

// Edits one text in a multi-line editor: Return makes a line break, Enter on
// the keypad commits, Escape cancels.
class CompleterDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit CompleterDelegate(QObject* parent) : QItemDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

// "Autovervollständigen bearbeiten": every suggestion list of the current
// language, switched on and off, its texts added, edited, reordered and
// deleted. OK writes only the lists that changed.
class CompleterEditor : public QDialog
{
    Q_OBJECT

public:
    explicit CompleterEditor(QWidget* parent = nullptr);
    ~CompleterEditor() override;

    // Lets the suggestion lists of the fields below the main window write their
    // pending changes, runs the editor, and when it is accepted rebuilds and
    // reloads those lists. True when it was accepted.
    static bool runFor(QWidget* mainWindow);

    void loadCompleters();
    // True when nothing changed or the user agrees to drop the changes.
    bool askDiscardChanges();

    CompleterModel* completerModel() const { return m_model; }
    QSortFilterProxyModel* proxyModel() const { return m_proxy; }

public slots:
    void sl_activateFieldsForTable(const QModelIndex& current);
    void sl_updateButtons();
    void sl_addItem();
    void sl_deleteItem();
    void sl_deleteAllItems();
    void sl_toggleAll();
    void sl_resetToDefaults();
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape is the Abbrechen button: it asks before changes are dropped.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void writeChangedLists();
    CompleterStringListModel* shownValues() const;

    std::unique_ptr<Ui::CompleterEditorClass> ui;
    QList<CompleterInfo*> m_lists;
    CompleterModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
};
