#pragma once

#include "print/lists/ListPrintJob.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class MXVDateEdit;
class MXVDocument;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

// The one dialog through which every list printout starts: which reports (the
// current one or all, optionally within a date range), which companies, the
// sort order and, per kind, the extra output. Print or PDF hands the choices
// to the printout of the kind; the dialog knows nothing of reading or layout.
// Built on the caller's stack; the caller sets projectName before exec().
class CBtMangelListeDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs the printout of a job; returns what runListPrintout returns.
    using PrintoutRunner = std::function<bool(QObject* parent, const ListPrintJob& job)>;
    // Replaces the printouts (tests); an empty function restores the real ones.
    static void setPrintoutRunner(PrintoutRunner runner);

    CBtMangelListeDialog(QWidget* parent, int currentEntryId, int listKind, MXVDocument* document);

    // Builds the dialog of a kind for the report with the project name, runs it
    // modally and destroys it: what the list entries of the menus and the
    // report editor do.
    static void run(QWidget* parent, int currentEntryId, int listKind, MXVDocument* document,
                    const QString& projectName);

    // The first part of every proposed PDF name (the project's name).
    QString projectName;

    int listKind() const { return m_listKind; }
    int currentEntryId() const { return m_currentEntryId; }

    // Fills the company list with the trades and building firms.
    void read_data();
    // The ids of the checked firms, each with every company row of the same
    // name; true when the list is not empty.
    bool selectedCompanyIds(QList<int>& ids);
    void loadSettings();
    void saveSettings(const QList<int>& ids);
    // 0 print, 1 PDF file.
    void printList(int outputMode);

    static QStringList idList2StringList(const QList<int>& ids);
    static QList<int> stringList2IdList(const QStringList& texts);

    // The window title of a kind; the title of its message boxes too.
    static QString kindTitle(int kind);
    // The end of the proposed PDF name of a kind, beginning with a blank.
    static QString pdfSuffix(int kind);
    // The column fractions of a table list; empty for kinds 8 and 9.
    static QVector<double> columnFractions(int kind);

    // The output flags, mirroring their boxes.
    int companyListOutput = 0;
    bool imagesInListOutput = false;
    bool imagesAsAnnexOutput = false;
    bool unrelatedImagesOutput = false;

public slots:
    void firma_changed(int state);
    void dateFilterChanged(int state);
    void print_clicked();
    void pdf_output_clicked();
    void check_clicked();
    void uncheck_clicked();
    void reverse_clicked();
    void companyListOutputChanged(int state);
    void imagesInListOutputChanged(int state);
    void imagesAsAnnexOutputChanged(int state);
    void unrelatedImagesOutputChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    QWidget* buildSelectionBox();
    QWidget* buildSortBox();
    QWidget* buildOutputBox();
    QWidget* buildImagesBox();
    QWidget* buildCompanyBox();
    void setInitialState();
    bool isProgressKind() const { return m_listKind <= ListDelays; }
    bool isSummaryKind() const { return m_listKind >= ListTimeRecording; }
    void setDateQuietly(MXVDateEdit* field, const QDate& date);

    int m_listKind = 0;
    int m_currentEntryId = 0;
    MXVDocument* m_document = nullptr;

    QRadioButton* m_currentReport = nullptr;
    QRadioButton* m_allReports = nullptr;
    QCheckBox* m_companyFilter = nullptr;
    QCheckBox* m_withoutCompany = nullptr;
    QCheckBox* m_dateFilter = nullptr;
    MXVDateEdit* m_fromDate = nullptr;
    MXVDateEdit* m_toDate = nullptr;
    // Kinds 0 to 2: entry date, deadline, company; the others: date, company.
    QList<QRadioButton*> m_criteria;
    QRadioButton* m_ascending = nullptr;
    QRadioButton* m_descending = nullptr;
    QCheckBox* m_companyOutput = nullptr;
    QCheckBox* m_imagesInList = nullptr;
    QCheckBox* m_imagesAsAnnex = nullptr;
    QCheckBox* m_unrelatedImages = nullptr;
    QListWidget* m_companies = nullptr;
    QList<QPushButton*> m_listButtons;
};
