#pragma once

#include <QDialog>

class MXVTableView;
class QTableView;

namespace Ui {
class MXVTableViewDialogClass;
}

// The enlarged copy of a section table: a resizable modal dialog whose large
// view shows the same model with the same columns, widths, edit settings and
// selection as the view that opened it. Adding and deleting rows are passed
// back to that view; a click on a workforce row's persons or hours opens its
// time recording here as well, and a click on a deficiency's photo count
// the photos of the report's deficiencies.
class MXVTableViewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVTableViewDialog(QTableView* parent);
    ~MXVTableViewDialog() override;

    MXVTableView* tableView() const;

public slots:
    void on_pushButtonClose_clicked();
    void slot_startTimeRecording(int row, int workforceID, int entryID);
    // The photos of the report's deficiencies.
    void slot_entrydataDfcy_startImageAssignDialog(int row, int dfcyId, int entryId);

private:
    Ui::MXVTableViewDialogClass* ui;
};
