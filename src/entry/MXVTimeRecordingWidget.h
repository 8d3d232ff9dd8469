#pragma once

#include "document/MXVSqlTableModel.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QPointer>

class MXVDocument;
class MXVTableView;

namespace Ui {
class MXVTimeRecordingWidgetClass;
}

// The window in which the user breaks one staffing row of a report down into
// time records: groups of persons of one type working from one time to
// another with a break. Each record's man-hours follow from its persons,
// times and break; their total is shown below. OK stores the records and
// offers the staffing row the sum of persons, the total hours and the person
// types; Cancel (after asking, when something changed) drops every change.
// A locked report's records are shown read-only.
class MXVTimeRecordingWidget : public QDialog
{
    Q_OBJECT

public:
    explicit MXVTimeRecordingWidget(QWidget* parent = nullptr);
    ~MXVTimeRecordingWidget() override;

    void setWorkforceId(int id) { m_workforceId = id; }
    void setEntryId(int id) { m_entryId = id; }
    void setDocument(MXVDocument* document) { m_document = document; }
    // The report's time records model (shared with the report editor).
    void setModel(MXVSqlTableModel* model) { m_model = model; }

    // 0 at once, without showing anything, when no document or report is set;
    // otherwise the dialog's result (1 for OK).
    int exec() override;

    // Valid after an accepted dialog.
    int personTotal() const { return m_personTotal; }
    bool hasTotalHours() const { return m_hasTotal; }
    double totalHours() const { return m_totalHours; }
    QString personTypes() const { return m_personTypes; }
    // The report is locked: nothing can change and OK stores nothing.
    bool isReadOnly() const { return m_readOnly; }
    bool isModified() const { return m_modified; }

    MXVTableView* tableView() const;

    // Runs the window for one staffing row of a report and, on OK for a report
    // that is not locked, writes persons, man-hours and person types into that
    // row of the report's workforce model. Returns the dialog's result.
    static int editWorkforceRow(QWidget* parent, MXVDocument* document, int entryId, int workforceId);

    // The man-hours of the record at that index's row, written into its hours.
    void calculateHours(const QModelIndex& index);
    void updateTotal();
    int sumPersons() const;
    QString collectPersonTypes() const;
    bool confirmDiscard();

    void saveColumnState();
    void restoreColumnState();
    bool loadSettings();
    void saveSettings();
    void adjustColumnsToWidth();

public slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void slot_addButtonClicked();
    void slot_removeButtonClicked();
    void saveResizedSizes(int logicalIndex, int oldSize, int newSize);
    void slotRowCountChanged(int oldCount, int newCount);
    void dataChangedHandler(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void slotUpdateHours(QModelIndex index, bool removed);
    void slotHoursChangedByUser(QModelIndex index);
    void slotCalculateTotalHours();
    // Cancel, Escape and closing the window: after the discard question, every
    // pending change of the records is dropped.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Rows the user removed stay in the model, marked, until OK stores them.
    bool isRemovedRow(int row) const;
    QString fieldOf(const QModelIndex& index) const;

    Ui::MXVTimeRecordingWidgetClass* ui;
    MXVDocument* m_document = nullptr;
    QPointer<MXVSqlTableModel> m_model;
    int m_entryId = 0;
    int m_workforceId = 0;
    bool m_modified = false;
    int m_personTotal = 0;
    double m_totalHours = 0;
    bool m_hasTotal = false;
    QString m_personTypes;
    bool m_widthsOnShow = false;
    QList<int> m_rowHeights;
    QList<int> m_columnWidths;
    bool m_readOnly = false;
    bool m_filtered = false;
};
