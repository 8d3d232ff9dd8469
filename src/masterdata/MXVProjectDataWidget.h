#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

class AllCompanyModel;
class MXVCompanyTableView;
class MXVDocument;
class MXVSqlTableModel;
class QAbstractItemModel;
class QComboBox;

namespace Ui {
class MXVProjectDataWidgetClass;
}

// The dialog "Projektdaten" in which the user keeps the master data of the open
// diary: the project record (row 1 of table mxv) with its page texts, the
// project data sheet choices and three addresses; the two company lists
// (persons, trades and firms) on the document's list models; and the two
// company output formats. The main window builds it once at start-up, which is
// when the stored output formats reach the formatting globals.
//
// The lists are edited in the document's models under manual submit: OK
// stores the record and submits the lists, Cancel and Escape drop the edits.
// A store that fails is shown and keeps the dialog open with what was not
// stored still in its widgets and in the models' caches.
class MXVProjectDataWidget : public QDialog
{
    Q_OBJECT

public:
    explicit MXVProjectDataWidget(QWidget* parent = nullptr);
    ~MXVProjectDataWidget() override;

    // 0 the project record, 1 the company lists, any other value the output formats.
    void setCurrentTab(int tab);

    // Output formats between the settings and the formatting globals.
    static void loadCompanyOutputFormat1();
    static void loadCompanyOutputFormat2();
    static void saveCompanyOutputFormat1();
    static void saveCompanyOutputFormat2();

    // The value of column id in that row (0 for a row that does not exist),
    // and the first row holding that id (-1 when none does).
    static int companyIdAtRow(QAbstractItemModel* model, int row);
    static int rowOfCompanyId(QAbstractItemModel* model, int id);

    MXVDocument* document() const { return m_document; }
    AllCompanyModel* allCompanyModel() const { return m_allCompanyModel; }
    MXVCompanyTableView* companyTable1() const;
    MXVCompanyTableView* companyTable2() const;

signals:
    void si_printProjectdata();
    void si_printCompanyList();
    void si_updateEntryWidget();

public slots:
    void slotDocumentOpened(MXVDocument* document);
    void slotDocumentClosed(MXVDocument* document);
    int exec() override;
    void slot_rehighlight();
    // Loads the record and drops unsubmitted list changes.
    void actionRevert();
    // Stores the record and submits the lists; false (after showing why) when
    // a submit failed.
    bool actionSubmit();
    void on_lineEditHeadlineLeft_editingFinished();
    void on_lineEditProjectname_editingFinished();
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_tableViewCompanies1_signalButtonAddClicked();
    void on_tableViewCompanies2_signalButtonAddClicked();
    void on_tableViewCompanies1_signalButtonDeleteClicked();
    void on_tableViewCompanies2_signalButtonDeleteClicked();
    void sl_printProjectData();
    void sl_importCompanyData();
    void slot_updateCompanyOutputFormat2FieldIdx1(int index);
    void slot_updateCompanyOutputFormat2FieldIdx2(int index);
    void slot_updateCompanyOutputFormat2FieldIdx3(int index);
    void slot_updateCompanyOutputFormat2FieldIdx4(int index);
    void slot_updateCompanyOutputFormat2Field3InBrackets(int state);
    void slot_updateCompanyOutputFormat2Field4InBrackets(int state);
    void slot_updateCompanyOutputFormat1FieldIdx1(int index);
    void slot_updateCompanyOutputFormat1FieldIdx2(int index);
    void slot_updateCompanyOutputFormat1FieldIdx3(int index);
    void slot_updateCompanyOutputFormat1Field2InBrackets(int state);
    void slot_updateCompanyOutputFormat1Field3InBrackets(int state);
    void slot_tabChanged(int index);
    void on_pbFormat2Defaults_clicked();
    void on_pbFormat1Defaults_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Format tab.
    void setUpFormatTab();
    void connectFormatSlots();
    void showCompanyOutputFormat1();
    void showCompanyOutputFormat2();
    void showCompanyOutputFormats();
    void updateFormat1Example();
    void updateFormat2Example();
    void fillSampleCompany();

    // Company lists.
    void bindCompanyTables();
    void applyStoredColumnWidths(MXVCompanyTableView* view, const char* key, bool percentWithoutKey);
    void applyPendingColumnWidths();
    void saveColumnWidths();
    void setListFilters(bool withFrozenCopies);

    // Project record.
    void reloadAddressCombos();
    void createAllCompanyModel();
    QList<QComboBox*> addressCombos() const;
    quint64 checkBoxMask() const;
    void saveWidgetState();
    // Submits a model; on failure shows the database's reason and returns false.
    bool submitModel(MXVSqlTableModel* model, const char* what);

    std::unique_ptr<Ui::MXVProjectDataWidgetClass> ui;
    MXVDocument* m_document = nullptr;
    AllCompanyModel* m_allCompanyModel = nullptr;
    QPointer<MXVSqlTableModel> m_companyModel1;
    QPointer<MXVSqlTableModel> m_companyModel2;
    quint64 m_checkBoxStates = 0;
    bool m_changedByUserOnOpen = true;
    // A name change found by a store that then failed: announced by the store that succeeds.
    bool m_nameChangePending = false;
    // The project record's model holds values of a store that failed.
    bool m_recordStoreFailed = false;
    QStringList m_sampleCompany;
};
