#pragma once

#include "document/MXVDocument.h"
#include "entry/MXVTableView.h"

#include <QModelIndex>
#include <QPointer>
#include <QSqlError>
#include <QStringList>
#include <QWidget>

#include <functional>

class MXVDataWidgetMapper;
class QTimer;
class MXVRichTextEdit;
class MXVSqlTableModel;

namespace Ui {
class MXVEntryWidgetClass;
}

// The titles of the editor's tabs in tab order, as translated when the last
// editor was built. Read through MXVEntryWidget::tabTitle.
extern QStringList g_entryTabTitles;

// The editor of the daily report shown in the main window: the day data and the
// five report texts bound to the report's row of the report list model, and the
// fourteen section tables bound to the section models of that report. It follows
// the open diary (documentOpened/documentClosed) and shows one report at a time.
class MXVEntryWidget : public QWidget
{
    Q_OBJECT

public:
    // The view class of the section tables.
    using SectionView = MXVTableView;

    // One section table of the form with the document's section it shows.
    struct SectionTable
    {
        SectionView* view;
        MXVDocument::EntrySection section;
    };

    explicit MXVEntryWidget(QWidget* parent = nullptr);
    ~MXVEntryWidget() override;

    // The title of the tab at index; empty outside the tabs.
    static QString tabTitle(int index);

    // Row of the shown report in the report list model; -1 when none is shown.
    int currentRow() const { return m_currentRow; }
    // The shown report has edits that are not stored yet.
    bool pendingChanges() const { return m_pendingChanges; }
    MXVDocument* document() const { return m_document; }
    MXVDataWidgetMapper* mapper() const { return m_mapper; }
    // Id of the shown report; -1 when none is shown.
    int currentEntryId() const;

    // How long after the last key press in the editor the shown report's edits
    // are stored into the working copy, in milliseconds.
    static int idleStoreDelay();
    static void setIdleStoreDelay(int milliseconds);

    // The fourteen section tables, in the order in which reports are stored and discarded.
    QList<SectionTable> sectionTables() const;
    // The section models of the shown report in that order; empty when none is shown.
    QList<MXVSqlTableModel*> currentSectionModels() const;
    // Hands every section table the shown report's model now. Tables on
    // pages that are not shown get theirs when their page is opened, which
    // keeps moving from report to report quick.
    void bindAllSections();

    // Shows or hides the synchronise button.
    void setSynchButtonVisible(bool visible);
    // Makes the shown report editable or read-only; the tables follow through the event bus.
    void setEditable(bool editable);
    // Shows the sum of the persons of the report's staffing rows.
    void updateWorkforceCount();

signals:
    void currentRowChanged(int row);
    // The report list asked for another report, but the shown one (row) could
    // not be stored: the editor stays on it, and the list and calendar go back.
    void stayedOnReport(int row);
    void displayPhotos1(int row);
    void displayPhotos2(int row);
    void displayPhotos3(int row);
    void displayPhotos4(int row);
    void displayPhotos5(int row);
    void doOpenHelp(int page);

public slots:
    void updateGui();
    void slotDocumentOpened(MXVDocument* document);
    void slotDocumentClosed(MXVDocument* document);
    void actionGoto(int row, int tab);
    void actionGoto(int row);
    void slot_rehighlight();

    void actionToFirst();
    void actionRevert();
    void dataChangedHandler(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    // --- report lifecycle, editing state, author and lock ---------------------------------
public:
    // A report is shown and it is not the first row.
    bool hasPrevious() const;
    // A report is shown and it is not the last row.
    bool hasNext() const;
    // The defect manager's executable; empty after telling the user that none is installed.
    QString findKestrowExecutable();
    // -1 the project file cannot be read (the user has been told), 1 it names
    // another diary, 0 it may be linked to this one.
    int checkKestrowProject(const QString& projectPath);

public slots:
    void actionNew();
    void actionInsert();
    void actionCopy();
    void actionDelete();
    void actionAlterNumber();
    void actionToLast();
    void actionToNext();
    void actionToPrevious();
    void actionToInvalid();
    bool actionGotoNumber(const QString& number);
    bool actionGotoDate(const QDate& date);
    // What every open cell editor of the shown report's tables shows goes to
    // its row, wherever the focus is, and the editors close. A document field
    // whose box is still open keeps its edit.
    void finishOpenEdits();
    // Stores pending edits without asking, open editors' too. False when the
    // store failed: the user has seen the error and the edits are still
    // pending, so the caller stops.
    bool actionAskForSubmit();
    bool actionSubmit();
    void actionEntryChangeUID();
    void actionSettingsChangeUID();
    void on_pushButtonRevert_clicked();
    void on_pushButtonFinish_clicked();
    void on_pbStartKestrow_clicked();

    // --- section slots ---------------------------------------------------------------------
    void slot_entrydataAttendees_addButtonClicked();
    void slot_entrydataWorkforce_addButtonClicked();
    void slot_entrydataDelay_addButtonClicked();
    void slot_entrydataObstruction_addButtonClicked();
    void slot_entrydataDfcy_addButtonClicked();
    void slot_entrydataAcceptance_addButtonClicked();
    void slot_entrydataDirective_addButtonClicked();
    void slot_entrydataAuxiliaryService_addButtonClicked();
    void slot_entrydataConstructionMeasures_addButtonClicked();
    void slot_entrydataConstructionMaterial_addButtonClicked();
    void slot_entrydataScheduledDelivery_addButtonClicked();
    void slot_entrydataTelephoneNotice_addButtonClicked();
    void slot_entrydataConcern_addButtonClicked();
    void slot_entrydataEquipment_addButtonClicked();
    void slot_entrydataWorkforce_startTimeRecording(const int row, const int workforceId, const int entryId);
    // The photos of the report's deficiencies; nothing for a locked report.
    void slot_entrydataDfcy_startImageAssignDialog(int row, int dfcyId, int entryId);
    void slot_entrydataConstructionMaterialSample_stateChanged(int state);
    void slot_entrydataPrintNotice_stateChanged(int state);
    void slot_entrydataPrintTelephoneNotice_stateChanged(int state);

    // --- list printouts of the sections -------------------------------------------------------
public:
    // Opens the list-print dialog of a list kind (0 deficiencies to 9 equipment)
    // modally for a report (0: none shown), with the project name for its PDF
    // names. The program installs it at start-up; without it the buttons do nothing.
    using ListPrintOpener = std::function<void(QWidget* parent, int entryId, int kind, MXVDocument* document,
                                               const QString& projectName)>;
    static void setListPrintOpener(ListPrintOpener opener);

    // Runs the sketch editor modally on a blank picture for a new sketch of a
    // photo type (1 to 3) of the report; returns the id of the image it stored,
    // or -1 when it stored none. The program installs it at start-up; without
    // it the sketch buttons do nothing.
    using SketchEditorRunner =
        std::function<int(QWidget* parent, MXVDocument* document, int entryId, int photoType)>;
    static void setSketchEditorRunner(SketchEditorRunner runner);

    // Draws a new sketch of the photo type (1 to 3) for the shown report and
    // announces the new photo's row (displayPhotos1 to 3).
    void createSketch(int photoType);

public slots:
    // The photo buttons: the main window's photo panel of the category.
    void on_pushButtonPhotos1_clicked();
    void on_pushButtonPhotos2_clicked();
    void on_pushButtonPhotos3_clicked();
    void on_pushButtonPhotos4_clicked();
    void on_pushButtonPhotos5_clicked();
    void on_pushButtonSketch1_clicked();
    void on_pushButtonSketch2_clicked();
    void on_pushButtonSketch3_clicked();
    void slot_pbPrintDfcyListClicked();
    void slot_pbPrintObstructionListClicked();
    void slot_pbPrintDelayListClicked();
    void slot_pbPrintDirectiveListClicked();
    void slot_pbPrintAuxiliaryServiceListClicked();
    void slot_pbPrintMaterialListClicked();
    void slot_pbPrintMeasureListClicked();
    void slot_pbPrintDeliveryListClicked();
    void slot_pbPrintTimeRecordingClicked();
    void slot_pbPrintEquipmentListClicked();

    // --- the report's dictation ------------------------------------------------------------------
public:
    // The dialogs behind the dictation button, which the program installs at
    // start-up: record returns whether a dictation was added to the report at
    // the row; play returns the player's result, or -1 when it could not load
    // the dictation. Without them the button does nothing.
    struct DictationDialogs
    {
        std::function<bool(QWidget* parent, MXVDocument* document, int reportRow)> record;
        std::function<int(QWidget* parent, MXVDocument* document, QAbstractItemModel* model,
                          const QModelIndex& audioIndex, const QModelIndex& textIndex, const QString& title)>
            play;
    };
    static void setDictationDialogs(DictationDialogs dialogs);
    // The player's title for the shown report: "Diktat zum Leistungsstand (Baubericht 012-AB)".
    QString dictationTitle() const;

public slots:
    void on_pbAudio_clicked();

public:
    // Brings the open diary in step with the cloud folder (waiting exchange
    // files in, then saved). The program installs it at start-up; without it
    // the synchronisation button does nothing.
    using SynchronisationRunner = std::function<void()>;
    static void setSynchronisationRunner(SynchronisationRunner runner);

public slots:
    // The synchronisation button: asks first when the diary has unsaved edits.
    void on_pbSynch_clicked();

private:
    void connectListPrintButtons();
    void openListPrint(int kind);

private:
    void connectSectionSlots();
    // Appends a row to a section of the shown report while it may be edited;
    // the row becomes the current one of the section's view.
    void addSectionRow(int (MXVDocument::*append)(int), SectionView* view);
    bool shownReportIsLocked() const;
    // The date field holds a date the shown report has not stored yet.
    bool dateFieldHasNewDate() const;
    // Stores the report row and the section models of the shown report in one transaction.
    bool storeShownReport();
    // Says that the shown report could not be stored, and why.
    void tellReportNotStored(const QSqlError& error);
    // The editor's step to a report the diary has just gained (its id).
    void showNewReport(int entryId);
    // Appends a report and stores it: its id, or -1 when that failed (the
    // error has been shown and the report shown before is back).
    int appendAndStoreEntry(const QString& caller);
    // Stores the project row (the report counter) and the report rows; the
    // first error, or an invalid one.
    QSqlError storeProjectAndReports();
    // "Fehler" box when another report (not skipRow) carries the number.
    bool numberIsFree(const QString& number, int skipRow);
    // Asks when a predecessor diary used the number; false on No.
    bool predecessorAllows(const QString& number, QWidget* parent);
    void raiseEntryCounter(const QString& number);
    // Writes the number into the report at row and stores it with the counter.
    bool writeNumber(int row, const QString& number);
    // Row of the report whose number without suffix is the text; -1 for none.
    int rowOfNumber(const QString& number) const;

protected:
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Ui::MXVEntryWidgetClass* ui;

private slots:
    // A rolled-back transaction made the models read their rows again.
    void slotTransactionRolledBack();

private:
    void bindFields();
    // Shows row (or none) and tells the report list and the section tables.
    void gotoRowAndAnnounce(int row);
    // Leaves the shown report: its models stop reporting to the editor and lose their edits.
    void leaveCurrentReport();
    // The shown report's models stop reporting their changes to the editor.
    void disconnectModels();
    // Discards the pending edits of the shown report in its models.
    void discardEdits();
    // Empties the single fields while no report is shown.
    void clearFields();
    void showSections(int entryId);
    // Gives one section table its model and sets up its columns.
    void bindSection(const SectionTable& table, MXVSqlTableModel* model);
    // Binds the tables of the shown page that still wait for their model.
    void bindShownSections();
    void arrangeDeficiencyColumns();
    void setRichTextContext();
    QString headerText() const;
    void updateDictationIcon();
    // The five rich-text fields in the order of their field numbers.
    QList<MXVRichTextEdit*> richTextFields() const;

    // --- keeping the edits through a crash
    // Starts the idle store: on the next key press in the editor and whenever
    // its window loses the focus.
    void watchForIdleStore();
    // Stores the shown report's edits into the working copy unless the user is
    // still in a cell editor or a box; then it waits for the next idle time.
    void storeWhileIdle();
    bool isIdleForStore() const;
    QTimer* m_idleStoreTimer = nullptr;
    // The diary refused the last store: the idle store waits for the user to
    // type again, or the box that said so would bring it back again and again.
    bool m_idleStoreRefused = false;

    MXVDocument* m_document = nullptr;
    MXVDataWidgetMapper* m_mapper = nullptr;
    int m_currentRow = -1;
    bool m_pendingChanges = false;
    // Section tables on pages not shown that still hold an earlier report's
    // model (or none): they are bound when their page is opened.
    QList<SectionTable> m_unboundSections;
    // The dictation icon pbAudio shows (the form's until a report is shown).
    QString m_dictationIcon = QStringLiteral("icon-dictation-none.png");

    // --- following the shown report through resets of the report model
    // Keeps the shown report when the report model's rows are read anew (a
    // re-sort of the report list, a store): it is found again by its id.
    void followReportModel(MXVAllEntryTableModel* model);
    void rememberFollowedReport();
    void findFollowedReport();
    // Id of the shown report while the report model is being reset; -1 otherwise.
    int m_followedEntryId = -1;
    // Receives the report model's resets; apart from the editor, whose
    // connections to the model are cut whenever it leaves a report.
    QObject* m_reportFollower = nullptr;
};
