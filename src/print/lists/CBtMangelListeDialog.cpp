/*
 * Builds, in code, the dialog that chooses which entries a list printout covers: the current
 * report or all reports, a firm filter, entries without a firm, a date range, the sort order and,
 * depending on the kind, a company list and image options. The kind index picks the texts from a
 * table and decides which boxes and sort criteria appear. When the dialog is shown it first fills
 * the firm list from the database and then restores the last choices from the settings. Printing
 * or PDF output gathers the choices into a ListPrintJob, writes them back to the settings and
 * hands the job to a replaceable runner or to runListPrintout.
 */
#include "print/lists/CBtMangelListeDialog.h"

#include "common/CBtSettings.h"
#include "common/FileNamePart.h"
#include "common/ListConversions.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "common/SqlErrorBox.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVDateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <utility>

namespace {

// Used as the dialog's object name and as the class name in SQL error reports.
const QString kClassName = QStringLiteral("CBtMangelListeDialog");
const QString kListIcon = QStringLiteral(":/MXVMainWindow/Resources/2 Drucken/06-drucken-listen.ico");

// The texts of the selection box of one kind.
struct KindTexts
{
    const char* title;
    const char* groupTitle;
    const char* currentReport;
    const char* allReports;
    const char* companyFilter;
    const char* withoutCompany;
    const char* missingCompanyTitle;
    const char* pdfSuffix;
};

// One row per list kind, in the order of the kind values. QT_TRANSLATE_NOOP only marks the texts;
// tr translates them when used, under the context this class's tr uses.
const KindTexts kKinds[] = {
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Mängelliste drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Mängel"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Mängel aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Mängel aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Mängel der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Mängel &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Mängelliste drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Mängelliste.pdf")},
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Behinderungen drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Behinderungen"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Behinderungen aus &aktuellem Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Behinderungen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Behinderungen der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Behinderungen &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Behinderungen drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Behinderungen.pdf")},
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Verzüge drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Verzüge"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Verzüge aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Verzüge aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Verzüge der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Verzüge &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Verzüge drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Verzüge.pdf")},
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Weisungen drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Weisungen"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Weisungen aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Weisungen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Weisungen der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Weisungen &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Weisungen drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Weisungen.pdf")},
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Zusatzleistungen drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Zusatzleistungen"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Zusatzleistungen aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Zusatzleistungen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Zusatzleistungen der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Zusatzleistungen &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Zusatzleistungen drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Zusatzleistungen.pdf")},
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Baustoffe drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Baustoffe"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Baustoffe aus &aktuellem Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Baustoffe aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Baustoffe der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Baustoffe &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Baustoffe drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Baustoffe.pdf")},
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der wichtigen Baumaßnahmen drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Baumaßnahmen"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Baumaßnahmen aus &aktuellem Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Baumaßnahmen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Baumaßnahmen der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Baumaßnahmen &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der wichtigen Baumaßnahmen drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Baumaßnahmen.pdf")},
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Pläne und Dokumente drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Pläne und Dokumente"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Pläne und Dokumente aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Pläne und Dokumente aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Pläne und Dokumente der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Pläne und Dokumente &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Liste der Pläne und Dokumente drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Pläne_Dokumente.pdf")},
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Baubesetzung und Stundenlisten"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Baubesetzung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Baubesetzung aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Baubesetzung aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Baubesetzung der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auch Baubesetzung &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Baubesetzung drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Baubesetzung.pdf")},
    {QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Geräteeinsatz"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auswahl der Geräte und Maschinen"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Geräte und Maschinen aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "&Geräte und Maschinen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Nur Geräte und Maschinen der &Firma"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Auch Geräte und Maschinen &ohne Firmenzuordnung"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", "Geräteeinsatz drucken"),
     QT_TRANSLATE_NOOP("CBtMangelListeDialog", " Geräteeinsatz.pdf")},
};

const KindTexts& kindTexts(int kind)
{
    // Kinds outside the range are clamped: -1 gives the first row and any value above
    // ListEquipment the last, so the table needs a row for each kind from 0 to ListEquipment.
    return kKinds[qBound(0, kind, int(ListEquipment))];
}

CBtMangelListeDialog::PrintoutRunner& printoutRunner()
{
    // Function-local static: one runner per process, empty until setPrintoutRunner assigns one,
    // and printList falls back to runListPrintout while it is empty.
    static CBtMangelListeDialog::PrintoutRunner runner;
    return runner;
}

QFrame* sunkenLine(QWidget* parent)
{
    // A disabled horizontal rule that separates groups of controls inside a box.
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMidLineWidth(0);
    line->setEnabled(false);
    return line;
}

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Callers change a control only when this returns true, so an absent key leaves the state that
// setInitialState gave it.
bool readSetting(const char* key, QVariant& value)
{
    return CBtSettings::readValue(QLatin1String(key), value);
}

void writeSetting(const char* key, const QVariant& value)
{
    CBtSettings::writeValue(QLatin1String(key), value);
}

} // namespace

void CBtMangelListeDialog::setPrintoutRunner(PrintoutRunner runner)
{
    // Replaces the process-wide runner; an empty runner brings back runListPrintout for later
    // printouts.
    printoutRunner() = std::move(runner);
}

QString CBtMangelListeDialog::kindTitle(int kind)
{
    // The stored text is only marked for translation; tr turns it into the current language here.
    return tr(kindTexts(kind).title);
}

QString CBtMangelListeDialog::pdfSuffix(int kind)
{
    return tr(kindTexts(kind).pdfSuffix);
}

QVector<double> CBtMangelListeDialog::columnFractions(int kind)
{
    switch (kind) {
    case ListDeficiencies:
        return {0.28, 0.28, 0.2, 0.24};
    case ListObstructions:
    case ListDelays:
        return {0.3, 0.3, 0.2, 0.2};
    case ListDirectives:
    case ListAuxiliaryServices:
    case ListMaterials:
        return {0.4, 0.4, 0.2};
    case ListMeasures:
        return {0.325, 0.325, 0.15, 0.2};
    case ListDeliveries:
        return {0.3, 0.15, 0.4, 0.15};
    default:
        return {};
    }
}

// Firm ids are kept in the settings as a list of strings; these two convert in each direction.
QStringList CBtMangelListeDialog::idList2StringList(const QList<int>& ids)
{
    return intListToStringList(ids);
}

QList<int> CBtMangelListeDialog::stringList2IdList(const QStringList& texts)
{
    return stringListToIntList(texts);
}

// The kind is clamped the same way kindTexts clamps it, so every later comparison and table lookup
// sees a kind in range.
CBtMangelListeDialog::CBtMangelListeDialog(QWidget* parent, int currentEntryId, int listKind,
                                           MXVDocument* document)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_listKind(qBound(0, listKind, int(ListEquipment))), m_currentEntryId(currentEntryId),
      m_document(document)
{
    setObjectName(kClassName);
    setWindowTitle(kindTitle(m_listKind));
    setWindowIcon(QIcon(kListIcon));
    // The form must exist before setInitialState touches its widgets; the database and the
    // settings are read only when the dialog is shown.
    buildForm();
    setInitialState();
}

void CBtMangelListeDialog::run(QWidget* parent, int currentEntryId, int listKind, MXVDocument* document,
                               const QString& projectName)
{
    // A modal dialog on the stack; projectName is set before exec because printList builds the PDF
    // name from it.
    CBtMangelListeDialog dialog(parent, currentEntryId, listKind, document);
    dialog.projectName = projectName;
    dialog.exec();
}

// --- the form ----------------------------------------------------------------------------

void CBtMangelListeDialog::buildForm()
{
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(buildSelectionBox());
    left->addWidget(buildSortBox());
    QWidget* output = buildOutputBox();
    QWidget* images = buildImagesBox();
    left->addWidget(output);
    left->addWidget(images);
    // The output box is shown only for kinds where isSummaryKind holds, the image box only for
    // deficiencies; both are built for every kind, so their members are never null.
    output->setVisible(isSummaryKind());
    images->setVisible(m_listKind == ListDeficiencies);
    left->addStretch();
    columns->addLayout(left);
    // Stretch factor 1 gives the firm list any width the left column does not need.
    columns->addWidget(buildCompanyBox(), 1);
    top->addLayout(columns);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* pdf = named(new QPushButton(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-datei-pdf.png")),
                                      tr("&PDF speichern"), this),
                      "pbPdf");
    auto* print = named(new QPushButton(QIcon(kListIcon), tr("&Drucken"), this), "pbPrint");
    auto* cancel =
        named(new QPushButton(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")),
                              tr("&Abbrechen"), this),
              "pbCancel");
    buttons->addWidget(pdf);
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(pdf, &QPushButton::clicked, this, &CBtMangelListeDialog::pdf_output_clicked);
    connect(print, &QPushButton::clicked, this, &CBtMangelListeDialog::print_clicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // These connections exist before setInitialState and loadSettings run, so each check change
    // made there, when it really alters the state, already runs its slot, e.g. a stored firm
    // filter enables the firm list through firma_changed.
    connect(m_companyFilter, &QCheckBox::stateChanged, this, &CBtMangelListeDialog::firma_changed);
    connect(m_dateFilter, &QCheckBox::stateChanged, this, &CBtMangelListeDialog::dateFilterChanged);
    connect(m_companyOutput, &QCheckBox::stateChanged, this, &CBtMangelListeDialog::companyListOutputChanged);
    connect(m_imagesInList, &QCheckBox::stateChanged, this, &CBtMangelListeDialog::imagesInListOutputChanged);
    connect(m_imagesAsAnnex, &QCheckBox::stateChanged, this,
            &CBtMangelListeDialog::imagesAsAnnexOutputChanged);
    connect(m_unrelatedImages, &QCheckBox::stateChanged, this,
            &CBtMangelListeDialog::unrelatedImagesOutputChanged);
}

QWidget* CBtMangelListeDialog::buildSelectionBox()
{
    const KindTexts& texts = kindTexts(m_listKind);
    auto* box = named(new QGroupBox(tr(texts.groupTitle), this), "gbSelection");
    auto* layout = new QVBoxLayout(box);
    m_currentReport = named(new QRadioButton(tr(texts.currentReport), box), "rbCurrentReport");
    m_allReports = named(new QRadioButton(tr(texts.allReports), box), "rbAllReports");
    auto* reports = new QButtonGroup(box);
    reports->addButton(m_currentReport);
    reports->addButton(m_allReports);
    m_companyFilter = named(new QCheckBox(tr(texts.companyFilter), box), "cbCompanyFilter");
    m_withoutCompany = named(new QCheckBox(tr(texts.withoutCompany), box), "cbWithoutCompany");
    m_dateFilter = named(new QCheckBox(tr("Nach &Datum"), box), "cbDateFilter");
    m_fromDate = named(new MXVDateEdit(box), "deFrom");
    m_toDate = named(new MXVDateEdit(box), "deTo");
    m_fromDate->setMinimumWidth(75);
    m_toDate->setMinimumWidth(75);

    layout->addWidget(m_currentReport);
    layout->addWidget(m_allReports);
    layout->addWidget(sunkenLine(box));
    layout->addWidget(m_companyFilter);
    layout->addWidget(m_withoutCompany);
    layout->addWidget(sunkenLine(box));
    layout->addWidget(m_dateFilter);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(tr("von"), box));
    dates->addWidget(m_fromDate);
    dates->addStretch();
    dates->addWidget(new QLabel(tr("bis"), box));
    dates->addWidget(m_toDate);
    layout->addLayout(dates);
    return box;
}

QWidget* CBtMangelListeDialog::buildSortBox()
{
    auto* box = named(new QGroupBox(tr("Sortierung"), this), "gbSort");
    auto* grid = new QGridLayout(box);
    grid->setColumnMinimumWidth(0, 10);
    QStringList criteria;
    // Kinds where isProgressKind holds get three criteria, the others two; the index in m_criteria
    // is what the settings and the job's sortCriterion hold.
    if (isProgressKind()) {
        criteria << tr("Nach Erfassungsdatum")
                 << (m_listKind == ListDelays ? tr("Nach Aufarbeitungsdatum") : tr("Nach Beseitigungsdatum"))
                 << tr("Nach Firmenname");
    } else {
        criteria << tr("Nach Datum") << tr("Nach Firmenname");
    }
    auto* criterionGroup = new QButtonGroup(box);
    int row = 0;
    for (int i = 0; i < criteria.size(); ++i) {
        auto* button = new QRadioButton(criteria.at(i), box);
        button->setObjectName(QStringLiteral("rbCriterion%1").arg(i));
        criterionGroup->addButton(button);
        m_criteria << button;
        grid->addWidget(button, row++, 0);
        // The staffing and equipment printouts sort by date alone: the buttons stay hidden.
        button->setVisible(!isSummaryKind());
    }
    QFrame* line = sunkenLine(box);
    line->setVisible(!isSummaryKind());
    grid->addWidget(line, row++, 0);
    m_ascending = named(new QRadioButton(tr("Aufsteigend"), box), "rbAscending");
    m_descending = named(new QRadioButton(tr("Absteigend"), box), "rbDescending");
    auto* directionGroup = new QButtonGroup(box);
    directionGroup->addButton(m_ascending);
    directionGroup->addButton(m_descending);
    grid->addWidget(m_ascending, row++, 0);
    grid->addWidget(m_descending, row++, 0);
    return box;
}

QWidget* CBtMangelListeDialog::buildOutputBox()
{
    auto* box = named(new QGroupBox(tr("Ausgabe"), this), "gbOutput");
    auto* layout = new QVBoxLayout(box);
    m_companyOutput = named(new QCheckBox(m_listKind == ListEquipment
                                              ? tr("&Zusätzliche Firmenliste mit Gesamtleistungszeiten")
                                              : tr("&Zusätzliche Firmenliste mit Gesamtstundenanzahl"),
                                          box),
                            "cbCompanyOutput");
    layout->addWidget(m_companyOutput);
    return box;
}

QWidget* CBtMangelListeDialog::buildImagesBox()
{
    auto* box = named(new QGroupBox(tr("Bilder"), this), "gbImages");
    auto* layout = new QVBoxLayout(box);
    m_imagesInList =
        named(new QCheckBox(tr("Ausgabe der Bilder innerhalb der Liste"), box), "cbImagesInList");
    m_imagesAsAnnex = named(new QCheckBox(tr("Ausgabe der Bilder als Anhang"), box), "cbImagesAsAnnex");
    m_unrelatedImages = named(new QCheckBox(tr("Bilder ohne Mangelzuordnung"), box), "cbUnrelatedImages");
    layout->addWidget(m_imagesInList);
    layout->addWidget(m_imagesAsAnnex);
    layout->addWidget(m_unrelatedImages);
    return box;
}

QWidget* CBtMangelListeDialog::buildCompanyBox()
{
    auto* box = named(new QGroupBox(tr("Firmen"), this), "gbCompanies");
    auto* layout = new QVBoxLayout(box);
    m_companies = named(new QListWidget(box), "lwCompanies");
    layout->addWidget(m_companies);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch();
    auto* all = named(new QPushButton(tr("Alle wählen"), box), "pbCheckAll");
    auto* none = named(new QPushButton(tr("Auswahl aufheben"), box), "pbUncheckAll");
    auto* reverse = named(new QPushButton(tr("Auswahl umkehren"), box), "pbReverse");
    // Enabled and disabled together with the firm list, by setInitialState and firma_changed.
    m_listButtons = {all, none, reverse};
    for (QPushButton* button : qAsConst(m_listButtons))
        row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    connect(all, &QPushButton::clicked, this, &CBtMangelListeDialog::check_clicked);
    connect(none, &QPushButton::clicked, this, &CBtMangelListeDialog::uncheck_clicked);
    connect(reverse, &QPushButton::clicked, this, &CBtMangelListeDialog::reverse_clicked);
    return box;
}

void CBtMangelListeDialog::setDateQuietly(MXVDateEdit* field, const QDate& date)
{
    // Showing a date in the dialog is no edit of the diary.
    const bool changed = g_changedByUser;
    // The flag is saved before and put back after setDate, so whatever setting the date does to it
    // is undone.
    field->setDate(date);
    g_changedByUser = changed;
}

void CBtMangelListeDialog::setInitialState()
{
    m_currentReport->setChecked(true);
    // buildSortBox always adds two or three criteria, so first() has an element.
    m_criteria.first()->setChecked(true);
    m_ascending->setChecked(true);
    m_companyFilter->setChecked(false);
    m_withoutCompany->setChecked(false);
    m_companies->setEnabled(false);
    for (QPushButton* button : qAsConst(m_listButtons))
        button->setEnabled(false);
    m_dateFilter->setChecked(false);
    setDateQuietly(m_fromDate, QDate::currentDate());
    setDateQuietly(m_toDate, QDate::currentDate());
    m_fromDate->setEnabled(false);
    m_toDate->setEnabled(false);
    // The company list output starts checked for deficiencies and for kinds where isSummaryKind
    // holds.
    const bool companyOutput = m_listKind == ListDeficiencies || isSummaryKind();
    m_companyOutput->setChecked(companyOutput);
    // Copied by hand because setChecked emits stateChanged only when the state changes; the field
    // holds the Qt::CheckState value, 0 or 2, not a bool.
    companyListOutput = m_companyOutput->checkState();
    const bool images = m_listKind == ListDeficiencies;
    m_imagesInList->setChecked(images);
    m_imagesAsAnnex->setChecked(images);
    m_unrelatedImages->setChecked(images);
    // The option for images without a deficiency is enabled only while annex output is on, as
    // imagesAsAnnexOutputChanged keeps it later.
    m_unrelatedImages->setEnabled(images);
    imagesInListOutput = imagesAsAnnexOutput = unrelatedImagesOutput = images;
}

// --- slots ---------------------------------------------------------------------------------

void CBtMangelListeDialog::firma_changed(int state)
{
    // For kinds where isSummaryKind holds, the firm filter and the option for entries without a
    // firm exclude each other: turning the filter on clears and disables that option, turning it
    // off enables it again but leaves it unchecked.
    const bool checked = state == Qt::Checked;
    m_companies->setEnabled(checked);
    for (QPushButton* button : qAsConst(m_listButtons))
        button->setEnabled(checked);
    if (isSummaryKind()) {
        if (checked)
            m_withoutCompany->setChecked(false);
        m_withoutCompany->setEnabled(!checked);
    }
}

void CBtMangelListeDialog::dateFilterChanged(int state)
{
    m_fromDate->setEnabled(state == Qt::Checked);
    m_toDate->setEnabled(state == Qt::Checked);
}

void CBtMangelListeDialog::print_clicked()
{
    // Output mode 0 goes to the printer, 1 to a PDF file; both take the same path through
    // printList.
    printList(0);
}

void CBtMangelListeDialog::pdf_output_clicked()
{
    printList(1);
}

void CBtMangelListeDialog::check_clicked()
{
    for (int i = 0; i < m_companies->count(); ++i)
        m_companies->item(i)->setCheckState(Qt::Checked);
}

void CBtMangelListeDialog::uncheck_clicked()
{
    for (int i = 0; i < m_companies->count(); ++i)
        m_companies->item(i)->setCheckState(Qt::Unchecked);
}

void CBtMangelListeDialog::reverse_clicked()
{
    for (int i = 0; i < m_companies->count(); ++i) {
        QListWidgetItem* item = m_companies->item(i);
        // Any item that is not checked becomes checked, so a partially checked item would also end
        // up checked.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void CBtMangelListeDialog::companyListOutputChanged(int state)
{
    companyListOutput = state;
}

void CBtMangelListeDialog::imagesInListOutputChanged(int state)
{
    // Any state other than unchecked counts as on.
    imagesInListOutput = state != Qt::Unchecked;
}

void CBtMangelListeDialog::imagesAsAnnexOutputChanged(int state)
{
    imagesAsAnnexOutput = state != Qt::Unchecked;
    // The dependent box only becomes enabled on a full check; while it is disabled its own tick
    // and unrelatedImagesOutput keep their last value.
    m_unrelatedImages->setEnabled(state == Qt::Checked);
}

void CBtMangelListeDialog::unrelatedImagesOutputChanged(int state)
{
    unrelatedImagesOutput = state != Qt::Unchecked;
}

void CBtMangelListeDialog::showEvent(QShowEvent* event)
{
    // The firm list is read before the settings because loadSettings ticks the items by firm id;
    // in the other order read_data would clear the restored ticks. Both run on every show, so
    // showing the dialog again reloads the firms and their ticks.
    QDialog::showEvent(event);
    read_data();
    loadSettings();
}

// --- companies -----------------------------------------------------------------------------

void CBtMangelListeDialog::read_data()
{
    QSqlDatabase* db = MXVDocument::getDatabase();
    // Without an open database the firm list keeps whatever it held and nothing is reported.
    if (!db || !db->isOpen())
        return;
    m_companies->clear();
    QSqlQuery query(*db);
    // Only firms of category 2 are offered, in the order the database returns them, since no ORDER
    // BY is given.
    query.exec(QStringLiteral("SELECT id,type,company FROM company WHERE category=2"));
    while (query.next()) {
        const int id = query.value(0).toInt();
        const QString type = query.value(1).toString().simplified();
        const QString company = query.value(2).toString().simplified();
        const QString text = joinWithBrackets(type, company, false);
        // A firm whose joined type and name are empty gets no item and so can never be chosen.
        if (text.isEmpty())
            continue;
        auto* item = new QListWidgetItem(text, m_companies);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The firm id travels in the user role; selectedCompanyIds and loadSettings read it back
        // from there.
        item->setData(Qt::UserRole, id);
    }
    showSqlError(query.lastError(), kClassName, QStringLiteral("read_data"), __LINE__);
}

bool CBtMangelListeDialog::selectedCompanyIds(QList<int>& ids)
{
    // The checked firms themselves; the printouts add the frozen copies that
    // locked reports made of them (companyIdsWithFrozenCopies), so another firm
    // or a person that merely shares the name is not taken.
    ids.clear();
    for (int i = 0; i < m_companies->count(); ++i) {
        const QListWidgetItem* item = m_companies->item(i);
        if (item->checkState() == Qt::Checked)
            ids << item->data(Qt::UserRole).toInt();
    }
    // False when no firm is ticked; the list is cleared first, so it never keeps ids from an
    // earlier call.
    return !ids.isEmpty();
}

// --- settings ------------------------------------------------------------------------------

void CBtMangelListeDialog::loadSettings()
{
    using namespace SettingsKeys;
    QVariant value;
    if (readSetting(ListPrintCurrentReport, value)) {
        const bool current = value.toBool();
        // In an exclusive group a checked button cannot be unchecked directly, so the opposite
        // button is set as well; only the setChecked(true) call has an effect.
        m_currentReport->setChecked(current);
        m_allReports->setChecked(!current);
    }
    if (readSetting(ListPrintSelectedFirma, value)) {
        m_companyFilter->setChecked(value.toBool());
        // The chosen firms are restored even while the filter is off.
        QVariant firms;
        // Stored ids of firms no longer in the list are simply not found; firms not stored end up
        // unchecked.
        if (readSetting(ListPrintFirms, firms)) {
            const QList<int> ids = stringList2IdList(firms.toStringList());
            for (int i = 0; i < m_companies->count(); ++i) {
                QListWidgetItem* item = m_companies->item(i);
                item->setCheckState(ids.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked
                                                                                   : Qt::Unchecked);
            }
        }
    }
    if (readSetting(ListPrintAnonymous, value)) {
        // This runs after the firm filter was restored: for kinds where isSummaryKind holds, a
        // restored filter has already disabled the option, and the stored value is then left
        // unapplied.
        if (!isSummaryKind())
            m_withoutCompany->setChecked(value.toBool());
        else if (m_withoutCompany->isEnabled())
            m_withoutCompany->setChecked(value.toBool());
    }
    if (isProgressKind()) {
        if (readSetting(ListPrintSortCriteria, value)) {
            const int criterion = value.toInt();
            // Progress kinds have exactly three criteria, so the bound 0 to 2 keeps at() in range;
            // any other stored value leaves the initial first criterion.
            if (criterion >= 0 && criterion <= 2)
                m_criteria.at(criterion)->setChecked(true);
        }
    } else if (readSetting(ListPrintSortByDate, value)) {
        // For the two-criterion kinds true selects the date criterion (index 0) and false the firm
        // name (index 1).
        m_criteria.at(value.toBool() ? 0 : 1)->setChecked(true);
    }
    if (readSetting(ListPrintSortAscending, value)) {
        // Set as a pair for the same reason as the report buttons above.
        m_ascending->setChecked(value.toBool());
        m_descending->setChecked(!value.toBool());
    }
    if (readSetting(ListPrintDateFilter, value))
        m_dateFilter->setChecked(value.toBool());
    if (readSetting(ListPrintFromDate, value))
        setDateQuietly(m_fromDate, value.toDate());
    if (readSetting(ListPrintToDate, value))
        setDateQuietly(m_toDate, value.toDate());
    if (readSetting(ListPrintCompanyOutput, value))
        m_companyOutput->setChecked(value.toBool());
    if (m_listKind == ListDeficiencies) {
        if (readSetting(ListPrintImagesInList, value))
            m_imagesInList->setChecked(value.toBool());
        if (readSetting(ListPrintImagesAsAnnex, value))
            m_imagesAsAnnex->setChecked(value.toBool());
        if (readSetting(ListPrintUnrelatedImages, value))
            m_unrelatedImages->setChecked(value.toBool());
    }
}

void CBtMangelListeDialog::saveSettings(const QList<int>& ids)
{
    using namespace SettingsKeys;
    writeSetting(ListPrintCurrentReport, m_currentReport->isChecked());
    writeSetting(ListPrintSelectedFirma, m_companyFilter->isChecked());
    // The firm ticks are stored only while the filter is on, so turning the filter off keeps the
    // ticks of an earlier printout in the store.
    if (m_companyFilter->isChecked())
        writeSetting(ListPrintFirms, idList2StringList(ids));
    writeSetting(ListPrintAnonymous, m_withoutCompany->isChecked());
    if (isProgressKind()) {
        // The first checked of index 0 and 1, else 2; with three buttons exactly one of the three
        // is checked.
        const int criterion = m_criteria.at(0)->isChecked() ? 0 : m_criteria.at(1)->isChecked() ? 1 : 2;
        writeSetting(ListPrintSortCriteria, criterion);
    } else {
        writeSetting(ListPrintSortByDate, m_criteria.at(0)->isChecked());
    }
    writeSetting(ListPrintSortAscending, m_ascending->isChecked());
    writeSetting(ListPrintDateFilter, m_dateFilter->isChecked());
    // A date left unreadable while the filter is off is not read (that would
    // turn it into today, with a warning over the output): the stored one stays.
    if (m_fromDate->hasReadableDate())
        writeSetting(ListPrintFromDate, m_fromDate->date());
    if (m_toDate->hasReadableDate())
        writeSetting(ListPrintToDate, m_toDate->date());
    writeSetting(ListPrintCompanyOutput, m_companyOutput->isChecked());
    if (m_listKind == ListDeficiencies) {
        writeSetting(ListPrintImagesInList, m_imagesInList->isChecked());
        writeSetting(ListPrintImagesAsAnnex, m_imagesAsAnnex->isChecked());
        writeSetting(ListPrintUnrelatedImages, m_unrelatedImages->isChecked());
    }
}

// --- printing ------------------------------------------------------------------------------

void CBtMangelListeDialog::printList(int outputMode)
{
    ListPrintJob job;
    job.kind = m_listKind;
    job.currentEntryId = m_currentEntryId;
    job.outputMode = outputMode;
    // Filter bits: 0 the current report only, 1 include entries without a firm, 2 only the ticked
    // firms.
    job.filterFlags = QBitArray(3);
    job.filterFlags.setBit(0, m_currentReport->isChecked());
    job.filterFlags.setBit(1, m_withoutCompany->isChecked());
    job.filterFlags.setBit(2, m_companyFilter->isChecked());
    // With the firm filter on and no firm ticked, a message is shown and the dialog stays open;
    // nothing is stored or printed.
    if (job.filterFlags.testBit(2) && !selectedCompanyIds(job.companyIds)) {
        MXVMessageBox::information(this, tr(kindTexts(m_listKind).missingCompanyTitle),
                                   tr("Sie haben keine Firma gewählt!"), QMessageBox::Ok);
        return;
    }
    job.dateFilter = m_dateFilter->isChecked();
    // An unreadable date would silently become today once the output runs:
    // the user mends it first, and nothing is printed or written.
    if (job.dateFilter && !MXVDateEdit::readableOrWarn({m_fromDate, m_toDate}))
        return;
    if (job.dateFilter) {
        job.fromDate = m_fromDate->date();
        job.toDate = m_toDate->date();
    }
    // Sort bits: 0 the first criterion is chosen, 1 ascending order.
    job.sortFlags = QBitArray(2);
    job.sortFlags.setBit(0, m_criteria.at(0)->isChecked());
    job.sortFlags.setBit(1, m_ascending->isChecked());
    // For two-criterion kinds the second button is checked whenever the first is not, so the value
    // is 0 or 1 and never 2.
    job.sortCriterion = m_criteria.at(0)->isChecked() ? 0 : m_criteria.at(1)->isChecked() ? 1 : 2;
    // Written once all checks have passed and before the output runs, so the choices are kept even
    // when the printout fails or finds nothing.
    saveSettings(job.companyIds);

    // The project name passed through fileNamePart, then " - ", then the translated suffix of the
    // kind.
    job.pdfName = fileNamePart(projectName) + QStringLiteral(" - ") + pdfSuffix(m_listKind);
    const QString diaryPath = m_document ? m_document->filepath() : QString();
    // The PDF folder is the folder of the diary file; it stays empty without a document or without
    // a file path.
    job.pdfFolder = diaryPath.isEmpty() ? QString() : QFileInfo(diaryPath).absolutePath();
    // Images and company list flags are taken from the members the slots keep, not read from the
    // check boxes again.
    job.fractions = columnFractions(m_listKind);
    job.imagesInList = imagesInListOutput;
    job.imagesAsAnnex = imagesAsAnnexOutput;
    job.unrelatedImages = unrelatedImagesOutput;
    job.companyListOutput = companyListOutput;

    // A runner set through setPrintoutRunner takes the job instead of runListPrintout; both get
    // the dialog as parent and report whether something was printed.
    const bool printed = printoutRunner() ? printoutRunner()(this, job) : runListPrintout(this, job);
    // The table lists close after their run; the staffing and equipment
    // printouts stay open when they found nothing to print.
    if (!isSummaryKind() || printed)
        accept();
}
