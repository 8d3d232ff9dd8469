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
    // and applies them.
    void setDialogColumnWidths(const ColumnWidthMap::Map& widths);

protected:
    void customEvent(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    // The columns share the width by what they show: an empty column needs no
    // more than its header, a column of long company names gets the room.
    int shareWeight(int column, int percentWidth) const override;

private:
    ColumnWidthMap::Map m_dialogWidths;
    // Shares of the width follow the view's width until the user takes the header in hand.
    bool m_followWidth = false;
};
