#pragma once

#include "document/MXVAllEntryTableModel.h"

#include <QDate>
#include <QMetaObject>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QWidget>

class MXVDocument;
class MXVTableView;
class QtPieMenu;

namespace Ui {
class MXVEntryListWidgetClass;
}

// The list of all daily reports of the open diary: number, date and, when any
// report has one, the author id, newest number first. Choosing a row makes the
// report editor show that report through the event bus; a right click offers
// the report actions in a pie menu, which the list only reports with the row.
class MXVEntryListWidget : public QWidget
{
    Q_OBJECT

public:
    // Items of the pie menu, in their order around the ring.
    enum PieItem
    {
        PieAlterNumber = 0,
        PiePrint = 1,
        PiePdf = 2,
        PieCopy = 3,
        PieDelete = 4,
        PieMail = 5,
        PieChangeUID = 6
    };

    explicit MXVEntryListWidget(QWidget* parent = nullptr);
    ~MXVEntryListWidget() override;

    MXVTableView* tableView() const;
    QtPieMenu* pieMenu() const { return m_pieMenu; }
    MXVAllEntryTableModel* entryModel() const { return m_entryModel; }
    // The report row the pie menu was opened for; -1 when none is pending.
    int pieRow() const { return m_pieRow; }
    // An item whose command the window does not offer stays disabled in the pie menu.
    void setItemOffered(int item, bool offered);
    bool isItemOffered(int item) const { return !m_itemsNotOffered.contains(item); }

signals:
    void doEntryAllAlterNumber(int row);
    void doEntryAllPrint(int row);
    void doEntryAllPdf(int row);
    void doEntryAllCopy(int row);
    void doEntryAllDelete(int row);
    void doEntryAllMail(int row);
    void doEntryAllChangeUID(int row);
    // The date of the report just chosen in the list or shown by the editor.
    void dateSelected(const QDate& date);
    void rowChangedToLockedEntry();
    void rowChangedToUnlockedEntry();

public slots:
    void slotDocumentOpened(MXVDocument* document);
    void slotDocumentClosed(MXVDocument* document);
    void slotShowUserIds(MXVDocument* document);
    void slot_entryWidget_currentRowChanged(int row);
    // The editor could not leave the report at row (it could not be stored):
    // the list marks that report again, without asking for a switch, and the
    // calendar goes back to its date.
    void keepReport(int row);
    void rowChanged(QModelIndex current, QModelIndex previous);
    void on_tableViewEntriesAll_clicked(QModelIndex index);
    void display_piemenu(const QModelIndex& index);
    void slotEntryAlterNumber();
    void slotEntryPrint();
    void slotEntryPdf();
    void slotEntryCopy();
    void slotEntryDelete();
    void slotEntryMail();
    void slotEntryChangeUID();

protected:
    void customEvent(QEvent* event) override;

private:
    // Shows the author column when asked, hides "locked" and sets the widths.
    void layOutColumns(bool withUserIds);
    // The report switched to: the calendar follows its date, the section tables its layout.
    void finishSwitch(int row);
    // Tells the calendar the date of the report at that row.
    void tellDateOfRow(int row);
    // Lets the window enable or disable what a locked report forbids.
    void tellLockOfRow(int row);
    // Makes row the list's current row without a row-change signal.
    void selectQuietly(int row);
    void emitForPieRow(void (MXVEntryListWidget::*signal)(int));
    // The report model reads its rows anew (a store, a re-sort): the list's
    // current report is selected again afterwards, quietly, so the list keeps
    // its place and the pie menu its row.
    void rememberCurrentReport();
    void selectRememberedReport();
    int reportId(int row) const;

    Ui::MXVEntryListWidgetClass* ui;
    QtPieMenu* m_pieMenu = nullptr;
    QPointer<MXVAllEntryTableModel> m_entryModel;
    int m_pieRow = -1;
    QSet<int> m_itemsNotOffered;
    bool m_switchPending = false;
    int m_currentRow = -1;
    int m_previousRow = -1;
    // Id of the current report while the report model is being reset; -1 otherwise.
    int m_keptReportId = -1;
    QMetaObject::Connection m_sortRelay;
    QMetaObject::Connection m_rowConnection;
};
