#pragma once

#include "document/MXVItemDelegateBase.h"
#include "document/MXVSqlTableModel.h"
#include "entry/ColumnWidthMap.h"

#include <QHash>
#include <QPointer>
#include <QTableView>

#include <functional>

class QDrag;
class QLabel;
class QToolButton;

// The table view of every editable record list: the section tables of the
// report editor, the report list, the company and address tables. Adds
// add/delete/enlarge buttons on the vertical scroll bar, a hint over an empty
// table, the cell editors of its table model, a column width map, per-report
// column widths and row heights driven by the event bus, the deletion of the
// selected row with its dependent rows, and sorting that keeps pending edits
// and the current record.
class MXVTableView : public QTableView
{
    Q_OBJECT

public:
    explicit MXVTableView(QWidget* parent = nullptr);
    ~MXVTableView() override;

    // The MXVSqlTableModel behind the view, directly or as the source of a proxy; null otherwise.
    MXVSqlTableModel* sqlModel() const;
    // A cell editor is open.
    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }
    // Ends an open cell edit as leaving the cell does, wherever the focus is:
    // what the editor shows goes to its row and the editor closes. False when
    // the editor cannot end now (a box of its own is open).
    bool finishEditing();

    void setAddButtonVisible(bool visible);
    void setDeleteButtonVisible(bool visible);
    void setBigviewButtonVisible(bool visible);
    QToolButton* addButton() const { return m_addButton; }
    QToolButton* deleteButton() const { return m_deleteButton; }
    QToolButton* bigviewButton() const { return m_bigviewButton; }

    // False in the enlarged copy: a delete request is only passed on.
    void setHandlesDeletion(bool handles) { m_handlesDeletion = handles; }
    bool handlesDeletion() const { return m_handlesDeletion; }

    void setColumnHiddenAt(int column, bool hide);
    // Hides or shows the column of a field of the table model; nothing without one.
    void setFieldHidden(const QString& field, bool hidden);
    void hideAllColumns();
    // The table model's column of a field; -1 without a table model.
    int columnOfField(const char* field) const;

    // Width map (see ColumnWidthMap): the entry of the field's column.
    void setFieldColumnWidth(const QString& field, int mode, int value);
    ColumnWidthMap::Map columnWidthMap() const { return m_widthMap; }
    void setColumnWidthMap(const ColumnWidthMap::Map& map) { m_widthMap = map; }
    // Applies the width map to the header now.
    void adjustColumnWidths();
    // Fixed widths the user chose are shown as stored, even narrower than their text.
    void setFixedWidthsAsStored(bool asStored) { m_fixedWidthsAsStored = asStored; }
    // The width of the vertical scroll bar with the buttons above it.
    int scrollBarAreaWidth() const;
    // The least width that shows a column's header text and, for dates and times, its cells whole.
    int textWidth(int column) const;

    // Makes the row current and selected without publishing the change.
    void gotoRow(int row);
    void setSortIndicator(int section, Qt::SortOrder order);
    // Header clicks sort the model through sortByColumn() when enabled; the
    // framework's own sorting (which would drop pending edits) stays off.
    void setSortingEnabled(bool enable);
    bool isSortingEnabled() const { return m_sortingEnabled; }

    void setPainted(bool painted) { m_painted = painted; }
    bool isPainted() const { return m_painted; }
    bool isLaidOut() const { return m_laidOut; }

    // Buttons enabled and cells editable (a locked report shows read-only).
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    void saveViewState(int reportId);
    void restoreViewState(int reportId);

    QLabel* hintLabel() const { return m_hintLabel; }

    void setModel(QAbstractItemModel* model) override;

    // Runs a drag the view started; by default QDrag::exec. Tests replace it to
    // drop synchronously; an empty function restores the default.
    using DragRunner =
        std::function<Qt::DropAction(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction)>;
    static void setDragRunner(DragRunner runner);

signals:
    void right_mouse_btn_signal(const QModelIndex& index);
    void mouseClick4TimeRecording(int row, int workforceID, int entryID);
    void mouseClick4DeficienyImageDialog(int row, int workforceID, int entryID);
    void signalButtonAddClicked();
    void signalButtonDeleteClicked();
    void beforeSorting();

public slots:
    void slotSetItemFocus(int row, int col);
    bool eventFilter(QObject* obj, QEvent* event) override;
    void slotButtonAddClicked();
    void slotButtonDeleteClicked();
    void slotButtonBigviewClicked();
    void sortByColumn(int column);
    // Replaces the base slot: the first row of an empty table lays the columns out again.
    virtual void rowCountChanged(int oldCount, int newCount);

protected:
    // The widths of the columns of the width map's percent mode, given the
    // widths their percentages give and the room the other columns leave.
    // By default each keeps its percentage's share of the room, but never
    // narrower than its header text: such a column takes that room from the
    // wider ones.
    virtual QVector<int> shareWidths(const QVector<int>& columns, const QVector<int>& percentWidths,
                                     int room) const;

protected slots:
    void slotHideMsgLabel();
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

protected:
    void customEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void slotSetItemFocusIndex(const QModelIndex& index);
    void slotReselectRows(int row, int count);
    void slotSortIndicatorChanged(int section, Qt::SortOrder order);

private:
    // The open cell editor; null when none is open.
    QWidget* openEditorWidget() const;
    void releaseStaleSelectionModels();
    // View row and column of a table-model index and back (through a proxy model).
    QModelIndex toView(const QModelIndex& sourceIndex) const;
    QModelIndex toSource(const QModelIndex& viewIndex) const;
    int sourceRow(int viewRow) const;
    void applyCompanyColumnWidths(MXVSqlTableModel* model);
    void updateHint();
    void placeHint();
    // The deletion of the selected row when this view handles it; false when it stopped.
    bool deleteSelectedRow();
    // Remembers the company list sort after a sort of one of the document's company lists.
    void rememberCompanySort(MXVSqlTableModel* model, int column, Qt::SortOrder order);
    static DragRunner& dragRunner();

    QToolButton* m_addButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QToolButton* m_bigviewButton = nullptr;
    bool m_handlesDeletion = true;
    ColumnWidthMap::Map m_widthMap;
    bool m_fixedWidthsAsStored = false;
    bool m_selectingProgrammatically = false;
    bool m_laidOut = false;
    bool m_painted = false;
    bool m_editable = true;
    bool m_sortingEnabled = false;
    QHash<int, QHash<int, int>> m_rowHeights;
    QHash<int, QHash<int, int>> m_columnWidths;
    QLabel* m_hintLabel = nullptr;
    // The delegate this view had its table model make; replaced with the model.
    QPointer<MXVItemDelegateBase> m_ownDelegate;
    QPointer<MXVSqlTableModel> m_connectedModel;
};
