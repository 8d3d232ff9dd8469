#pragma once

#include "entry/MXVTableView.h"

// A company list of the project data dialog. It stays editable whatever report
// the editor shows, and the types of the three persons every diary starts with
// (ids 1 to 3) cannot be changed. The dialog's column widths hold also over
// the layout the view makes when it is first painted.
class MXVCompanyTableView : public MXVTableView
{
    Q_OBJECT

public:
    explicit MXVCompanyTableView(QWidget* parent = nullptr);
    using MXVTableView::edit;

    // Records the widths the dialog chose (see MXVTableView::setFieldColumnWidth)
    // and applies them: fixed widths are the ones the user set, the columns of
    // percent mode share the rest.
    void setDialogColumnWidths(const ColumnWidthMap::Map& widths);
    // The dialog's widths with the columns the user has sized since as fixed.
    ColumnWidthMap::Map dialogColumnWidths() const { return m_dialogWidths; }

protected:
    void customEvent(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    // The columns share the width by what they show: a column's texts come
    // before an empty column's title.
    QVector<int> shareWidths(const QVector<int>& columns, const QVector<int>& percentWidths,
                             int room) const override;

private:
    bool hasSharedColumns() const;
    // Lays the shared columns out again for what the view shows now.
    void shareAgain();
    void recordUserWidth(int column, int width);

    ColumnWidthMap::Map m_dialogWidths;
    // The column whose border the user holds in the header; -1 when none.
    int m_sizedColumn = -1;
};
