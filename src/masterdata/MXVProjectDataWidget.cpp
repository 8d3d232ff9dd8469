/*
 * Edits the open diary's project record and its two company lists in one dialog, and stores or
 * drops those edits together. slotDocumentOpened binds the lists, builds the model behind the
 * three address choices and loads the record into the widgets through actionRevert.
 * slotDocumentClosed undoes all of that and disables the dialog. actionSubmit stores the lists
 * first, then copies every widget back into the record and stores it, and OK, Print and Import all
 * stop when it fails. Rejecting runs actionRevert, while m_recordStoreFailed and
 * m_nameChangePending carry a failed store over to the next revert or submit.
 */
#include "masterdata/MXVProjectDataWidget.h"

#include "ui_MXVProjectDataWidget.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "common/SettingsKeys.h"
#include "common/SqlErrorBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/AllCompanyModel.h"
#include "masterdata/MXVImportSelectDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QSqlError>
#include <QTextEdit>

namespace {
// The project settings live in the one record with this id, and every read and write of the record
// goes through dataById or setDataById with it.
const int kProjectRecordId = 1;

// The address choices' rows: persons first, then trades and firms, each in
// list order; frozen copies left out. Nobody sorts the model, so the order holds.
const QString kAllCompanyFilter =
    QStringLiteral("category = '1' OR category = '2' ORDER BY category ASC, pos ASC");
} // namespace

MXVProjectDataWidget::MXVProjectDataWidget(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVProjectDataWidgetClass>())
{
    ui->setupUi(this);
    // The dialog stays disabled until slotDocumentOpened, so nothing can be edited without a
    // document.
    setEnabled(false);

    for (MXVCompanyTableView* view : {companyTable1(), companyTable2()}) {
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        view->setSortingEnabled(false);
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->setDropIndicatorShown(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    QVariant geometry;
    // Geometry is restored only when a value was stored; otherwise the size from the layout
    // stands.
    if (CBtSettings::readValue(QLatin1String(SettingsKeys::ProjectDataGeometry), geometry))
        restoreGeometry(geometry.toByteArray());

    // OK stores before it closes the dialog (a failed store keeps it open), so
    // accepted() needs no store of its own; Cancel and Escape revert.
    connect(this, &QDialog::rejected, this, &MXVProjectDataWidget::actionRevert);
    connect(ui->pbPrint, &QPushButton::clicked, this, &MXVProjectDataWidget::sl_printProjectData);
    connect(ui->pbImport, &QPushButton::clicked, this, &MXVProjectDataWidget::sl_importCompanyData);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &MXVProjectDataWidget::slot_tabChanged);

    setUpFormatTab();
    // The address and description scroll: two lines of each leave the
    // dialog, title bar and task bar room on a 768-pixel screen; they grow
    // with the dialog.
    for (QTextEdit* edit :
         {static_cast<QTextEdit*>(ui->te_projectaddress), static_cast<QTextEdit*>(ui->te_projectdescription)})
        edit->setMinimumHeight(2 * edit->fontMetrics().lineSpacing() + 2 * edit->frameWidth() +
                               int(edit->document()->documentMargin() * 2));
    growToLayout(this);
}

MXVProjectDataWidget::~MXVProjectDataWidget() = default;

MXVCompanyTableView* MXVProjectDataWidget::companyTable1() const
{
    return ui->tableViewCompanies1;
}

MXVCompanyTableView* MXVProjectDataWidget::companyTable2() const
{
    return ui->tableViewCompanies2;
}

void MXVProjectDataWidget::setCurrentTab(int tab)
{
    // Tab 0 is the project data page. 1 selects the company list and any other value the output
    // format page, both under the company list icon.
    if (tab == 0) {
        ui->tabWidget->setCurrentWidget(ui->tab_projectdata);
        setWindowIcon(
            QIcon(QStringLiteral(":/MXVMainWindow/Resources/4 Stammdaten/01-stammdaten-projektdaten.ico")));
        return;
    }
    ui->tabWidget->setCurrentWidget(tab == 1 ? ui->tab_companylist : ui->tab_company_output_format);
    setWindowIcon(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/4 Stammdaten/02-stammdaten-firmenliste.ico")));
}

// --- the diary --------------------------------------------------------------------

void MXVProjectDataWidget::slotDocumentOpened(MXVDocument* document)
{
    // The flags are reset before actionRevert, which reads m_recordStoreFailed. The tables are
    // bound and the address model built first, so the revert acts on the new lists and can map the
    // stored address ids to combo rows.
    m_document = document;
    m_recordStoreFailed = false;
    m_nameChangePending = false;
    bindCompanyTables();
    createAllCompanyModel();
    actionRevert();
    setEnabled(true);
}

void MXVProjectDataWidget::slotDocumentClosed(MXVDocument* document)
{
    Q_UNUSED(document)
    m_document = nullptr;
    setEnabled(false);
    // The views drop their models before the pointers are cleared, so no table keeps showing rows
    // of the closed diary.
    companyTable1()->setModel(nullptr);
    companyTable2()->setModel(nullptr);
    m_companyModel1 = nullptr;
    m_companyModel2 = nullptr;
    for (QLineEdit* edit : {ui->lineEditProjectname, ui->lineEditHeadlineLeft, ui->lineEditHeadlineCenter,
                            ui->lineEditHeadlineRight, ui->lineEditFooterLeft, ui->lineEditFooterCenter,
                            ui->lineEditFooterRight, ui->lineEditProjectNumber})
        edit->clear();
    for (QCheckBox* box :
         {ui->cb_projectname, ui->cb_projectnumber, ui->cb_headleft, ui->cb_headcenter, ui->cb_headright,
          ui->cb_footleft, ui->cb_footcenter, ui->cb_footright, ui->cb_projectaddress,
          ui->cb_projectdescription, ui->cb_address1, ui->cb_address2, ui->cb_address3})
        box->setChecked(false);
    ui->te_projectaddress->clear();
    ui->te_projectdescription->clear();
    // The address choices empty themselves when their model goes.
    delete m_allCompanyModel;
    m_allCompanyModel = nullptr;
}

// --- opening and leaving ----------------------------------------------------------

int MXVProjectDataWidget::exec()
{
    setListFilters(false);
    // The change flag as it stood on opening is kept so Cancel can restore it, dropping any change
    // mark set during this session.
    m_changedByUserOnOpen = g_changedByUser;
    return QDialog::exec();
}

void MXVProjectDataWidget::showEvent(QShowEvent* event)
{
    applyPendingColumnWidths();
    // The address choices are rebuilt on showing only when the project data page is current.
    // Otherwise slot_tabChanged rebuilds them on switching to that page.
    if (ui->tabWidget->currentIndex() == 0)
        reloadAddressCombos();
    // Placed over the main window, or where it was left on another screen, it
    // may reach past the screen's free area: then it moves and shrinks into it.
    if (!event->spontaneous())
        keepInsideScreen(this);
    QDialog::showEvent(event);
    showCompanyOutputFormats();
}

void MXVProjectDataWidget::slot_tabChanged(int index)
{
    // Print is off on the output format page (index 2), for which sl_printProjectData would emit
    // nothing.
    ui->pbPrint->setEnabled(index != 2);
    if (index == 0)
        reloadAddressCombos();
}

void MXVProjectDataWidget::on_pushButtonOk_clicked()
{
    // A failed store has shown its error and keeps the dialog open with the typed values. The
    // output formats are saved only after the store succeeded.
    if (!actionSubmit())
        return;
    saveCompanyOutputFormat2();
    saveCompanyOutputFormat1();
    saveWidgetState();
    accept();
}

void MXVProjectDataWidget::on_pushButtonCancel_clicked()
{
    // The output formats are read back from storage and shown again, dropping their edits.
    // reject() then runs actionRevert through the rejected connection.
    loadCompanyOutputFormat2();
    showCompanyOutputFormat2();
    loadCompanyOutputFormat1();
    showCompanyOutputFormat1();
    g_changedByUser = m_changedByUserOnOpen;
    saveWidgetState();
    reject();
}

void MXVProjectDataWidget::closeEvent(QCloseEvent* event)
{
    // Neither stored nor reverted: the record's texts stay as typed, the lists
    // are read again (which drops their edits).
    setListFilters(true);
    saveWidgetState();
    event->accept();
}

void MXVProjectDataWidget::saveWidgetState()
{
    CBtSettings::writeValue(QLatin1String(SettingsKeys::ProjectDataGeometry), saveGeometry());
    saveColumnWidths();
}

void MXVProjectDataWidget::slot_rehighlight()
{
    ui->te_projectdescription->slot_rehighlight();
}

void MXVProjectDataWidget::sl_importCompanyData()
{
    // Pending edits are stored first. If that fails nothing is imported, so an import never
    // appends to lists that hold unstored edits.
    if (!actionSubmit())
        return;
    // The imports append to the lists the tables show and write them themselves.
    MXVImportSelectDialog source(m_document, this);
    source.exec();
}

// --- the project record -------------------------------------------------------------

void MXVProjectDataWidget::actionRevert()
{
    if (!m_document)
        return;
    // Unstored list edits are dropped even when the record model is missing.
    if (m_companyModel1)
        m_companyModel1->revertAll();
    if (m_companyModel2)
        m_companyModel2->revertAll();

    MXVSqlTableModel* mxv = m_document->modelMxv();
    if (!mxv)
        return;
    // Values a failed store left in the model are dropped with the typed texts.
    if (m_recordStoreFailed) {
        mxv->revertAll();
        m_recordStoreFailed = false;
    }
    m_nameChangePending = false;
    const auto value = [mxv](const char* column) {
        return mxv->dataById(kProjectRecordId, QLatin1String(column), Qt::EditRole);
    };
    ui->lineEditProjectname->setText(value("name").toString());
    ui->lineEditHeadlineLeft->setText(value("headline_left").toString());
    ui->lineEditHeadlineCenter->setText(value("headline_center").toString());
    ui->lineEditHeadlineRight->setText(value("headline_right").toString());
    ui->lineEditFooterLeft->setText(value("footer_left").toString());
    ui->lineEditFooterCenter->setText(value("footer_center").toString());
    ui->lineEditFooterRight->setText(value("footer_right").toString());
    ui->lineEditProjectNumber->setText(value("projectnumber").toString());
    ui->checkBoxEmptyCategories->setChecked(value("display_empty_categories").toBool());
    ui->te_projectaddress->setText(value("projectaddress").toString());
    ui->te_projectdescription->setText(value("projectdescription").toString());
    ui->cb_projectname->setChecked(value("show_projectname").toBool());
    ui->cb_projectnumber->setChecked(value("show_projectnumber").toBool());
    ui->cb_projectaddress->setChecked(value("show_projectaddress").toBool());
    ui->cb_projectdescription->setChecked(value("show_projectdescription").toBool());
    ui->cb_address1->setChecked(value("show_address1").toBool());
    ui->cb_address2->setChecked(value("show_address2").toBool());
    ui->cb_address3->setChecked(value("show_address3").toBool());
    ui->cb_headleft->setChecked(value("show_headleft").toBool());
    ui->cb_headcenter->setChecked(value("show_headcenter").toBool());
    ui->cb_headright->setChecked(value("show_headright").toBool());
    ui->cb_footleft->setChecked(value("show_footerleft").toBool());
    ui->cb_footcenter->setChecked(value("show_footercenter").toBool());
    ui->cb_footright->setChecked(value("show_footerright").toBool());
    const QList<QComboBox*> combos = addressCombos();
    for (int i = 0; i < combos.size(); ++i) {
        const QString column = QStringLiteral("address%1").arg(i + 1);
        // rowOfCompanyId gives -1 for an id that is not listed, such as the 0 stored for no
        // choice, and the combo then shows no entry.
        combos.at(i)->setCurrentIndex(
            rowOfCompanyId(m_allCompanyModel, mxv->dataById(kProjectRecordId, column, Qt::EditRole).toInt()));
    }

    // actionSubmit compares against this snapshot to tell whether the user changed any check box.
    m_checkBoxStates = checkBoxMask();
    setListFilters(true);

    // After every revert the company lists are sorted again by position, ascending.
    g_companyList1SortField = QStringLiteral("pos");
    g_companyList2SortField = QStringLiteral("pos");
    g_companyListSortOrders[0] = Qt::AscendingOrder;
    g_companyListSortOrders[1] = Qt::AscendingOrder;
}

bool MXVProjectDataWidget::actionSubmit()
{
    // Without a document there is nothing to store, which counts as success.
    if (!m_document)
        return true;
    // The lists are stored before the record, persons before trades. A failure stops here, leaving
    // the record untouched and the trades list unstored when persons failed.
    if (!submitModel(m_companyModel1, "persons") || !submitModel(m_companyModel2, "trades"))
        return false;
    if (m_document->isCompanyListsEdited())
        m_document->setMasterDataChanged(true);

    MXVSqlTableModel* mxv = m_document->modelMxv();
    if (!mxv)
        return true;
    const auto stored = [mxv](const QString& column) {
        return mxv->dataById(kProjectRecordId, column, Qt::EditRole);
    };
    const auto store = [mxv](const QString& column, const QVariant& value) {
        mxv->setDataById(kProjectRecordId, column, value, Qt::EditRole);
    };

    bool nameChanged = false;
    const QString name = ui->lineEditProjectname->text();
    // The name is compared before it is stored. A renamed project marks master data changed and,
    // once stored, makes si_updateEntryWidget fire.
    if (stored(QStringLiteral("name")).toString() != name) {
        nameChanged = true;
        m_document->setMasterDataChanged(true);
    }
    store(QStringLiteral("name"), name);

    // The page texts, number, address and description are master data too.
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("headline_left"), ui->lineEditHeadlineLeft->text()},
        {QStringLiteral("headline_center"), ui->lineEditHeadlineCenter->text()},
        {QStringLiteral("headline_right"), ui->lineEditHeadlineRight->text()},
        {QStringLiteral("footer_left"), ui->lineEditFooterLeft->text()},
        {QStringLiteral("footer_center"), ui->lineEditFooterCenter->text()},
        {QStringLiteral("footer_right"), ui->lineEditFooterRight->text()},
        {QStringLiteral("projectnumber"), ui->lineEditProjectNumber->text()},
        {QStringLiteral("projectaddress"), ui->te_projectaddress->toPlainText()},
        {QStringLiteral("projectdescription"), ui->te_projectdescription->toPlainText()}};
    for (const auto& [column, text] : texts) {
        // Once master data count as changed the comparison is skipped, but each text is stored
        // either way.
        if (!m_document->isMasterDataChanged() && stored(column).toString() != text)
            m_document->setMasterDataChanged(true);
        store(column, text);
    }

    // What the project data sheet shows is no master data.
    store(QStringLiteral("display_empty_categories"),
          ui->checkBoxEmptyCategories->checkState() == Qt::Checked);
    const QList<QPair<const char*, QCheckBox*>> flags = {
        {"show_projectname", ui->cb_projectname},
        {"show_projectnumber", ui->cb_projectnumber},
        {"show_headleft", ui->cb_headleft},
        {"show_headcenter", ui->cb_headcenter},
        {"show_headright", ui->cb_headright},
        {"show_footerleft", ui->cb_footleft},
        {"show_footercenter", ui->cb_footcenter},
        {"show_footerright", ui->cb_footright},
        {"show_projectaddress", ui->cb_projectaddress},
        {"show_projectdescription", ui->cb_projectdescription},
        {"show_address1", ui->cb_address1},
        {"show_address2", ui->cb_address2},
        {"show_address3", ui->cb_address3}};
    for (const auto& [column, box] : flags)
        store(QLatin1String(column), int(box->isChecked()));
    const QList<QComboBox*> combos = addressCombos();
    for (int i = 0; i < combos.size(); ++i)
        store(QStringLiteral("address%1").arg(i + 1),
              companyIdAtRow(m_allCompanyModel, combos.at(i)->currentIndex()));

    // On failure the model keeps the typed values, and m_recordStoreFailed makes the next revert
    // drop them. A rename stays pending, so a later successful store still emits
    // si_updateEntryWidget.
    if (!submitModel(mxv, "project")) {
        m_recordStoreFailed = true;
        m_nameChangePending = m_nameChangePending || nameChanged;
        return false;
    }
    m_recordStoreFailed = false;
    if (m_allCompanyModel)
        m_allCompanyModel->submitAll();

    // Any check box that differs from the state loaded at the last revert marks the diary as
    // changed by the user.
    if (checkBoxMask() != m_checkBoxStates)
        g_changedByUser = true;
    setListFilters(true);

    if (nameChanged || m_nameChangePending) {
        m_nameChangePending = false;
        emit si_updateEntryWidget();
    }
    return true;
}

bool MXVProjectDataWidget::submitModel(MXVSqlTableModel* model, const char* what)
{
    // A missing model counts as stored.
    if (!model)
        return true;
    QString reason;
    if (model->submitAllAndFetch(&reason))
        return true;
    QSqlError error = model->lastError();
    // When the model reports no error, the reason from submitAllAndFetch becomes a statement
    // error, so the error box always has a message.
    if (error.type() == QSqlError::NoError)
        error = QSqlError(reason, reason, QSqlError::StatementError);
    showSqlError(error, QStringLiteral("MXVProjectDataWidget"),
                 QStringLiteral("actionSubmit (%1)").arg(QLatin1String(what)), -1);
    return false;
}

void MXVProjectDataWidget::on_lineEditHeadlineLeft_editingFinished()
{
    // The hint appears each time editing of the left headline ends with a text other than the
    // project name.
    if (ui->lineEditHeadlineLeft->text() != ui->lineEditProjectname->text())
        MXVMessageBox::information(this, tr("Projektname"),
                                   tr("Bitte denken Sie daran, den Projektnamen in der Kopfzeile zu "
                                      "platzieren (empfohlen)!"));
}

void MXVProjectDataWidget::on_lineEditProjectname_editingFinished() {}

void MXVProjectDataWidget::sl_printProjectData()
{
    if (!actionSubmit())
        return;
    // After storing, the lists get the same setListFilters(false) call that exec() makes before
    // showing.
    setListFilters(false);
    // Only the project data and company list pages print; the output format page emits nothing.
    if (ui->tabWidget->currentWidget() == ui->tab_projectdata)
        emit si_printProjectdata();
    else if (ui->tabWidget->currentWidget() == ui->tab_companylist)
        emit si_printCompanyList();
}

// --- address choices ------------------------------------------------------------------

QList<QComboBox*> MXVProjectDataWidget::addressCombos() const
{
    // Order matters: the combo at position i belongs to the record column address(i+1).
    return {ui->combo_address1, ui->combo_address2, ui->combo_address3};
}

void MXVProjectDataWidget::createAllCompanyModel()
{
    AllCompanyModel* old = m_allCompanyModel;
    m_allCompanyModel = new AllCompanyModel(this, *MXVDocument::getDatabase());
    m_allCompanyModel->setFilter(kAllCompanyFilter);
    m_allCompanyModel->select();
    // QSqlTableModel may fetch rows in chunks. Every row is fetched, so rowOfCompanyId, which
    // scans rowCount(), finds any listed id.
    while (m_allCompanyModel->canFetchMore())
        m_allCompanyModel->fetchMore();
    for (QComboBox* combo : addressCombos()) {
        combo->setModel(m_allCompanyModel);
        // Column 1 of the model is the text the combos show.
        combo->setModelColumn(1);
    }
    // The old model is deleted only after every combo uses the new one, so no combo is left
    // holding a deleted model.
    delete old;
}

void MXVProjectDataWidget::reloadAddressCombos()
{
    if (!m_document)
        return;
    const QList<QComboBox*> combos = addressCombos();
    QList<int> ids;
    // The chosen ids are kept across the rebuild and mapped to their new rows. An id that is no
    // longer listed gives row -1.
    for (QComboBox* combo : combos)
        ids << companyIdAtRow(m_allCompanyModel, combo->currentIndex());
    createAllCompanyModel();
    for (int i = 0; i < combos.size(); ++i)
        combos.at(i)->setCurrentIndex(rowOfCompanyId(m_allCompanyModel, ids.at(i)));
}

int MXVProjectDataWidget::companyIdAtRow(QAbstractItemModel* model, int row)
{
    auto* table = qobject_cast<QSqlTableModel*>(model);
    // 0 stands for no company. It is returned for a missing or non-table model and for a row out
    // of range, e.g. row -1 from a combo with no choice.
    if (!table || row < 0 || row >= table->rowCount())
        return 0;
    return table->data(table->index(row, table->fieldIndex(QStringLiteral("id"))), Qt::EditRole).toInt();
}

int MXVProjectDataWidget::rowOfCompanyId(QAbstractItemModel* model, int id)
{
    auto* table = qobject_cast<QSqlTableModel*>(model);
    if (!table)
        return -1;
    const int column = table->fieldIndex(QStringLiteral("id"));
    for (int row = 0; row < table->rowCount(); ++row) {
        // The first row holding the id wins; a full scan without a match gives -1.
        if (table->data(table->index(row, column), Qt::EditRole).toInt() == id)
            return row;
    }
    return -1;
}

quint64 MXVProjectDataWidget::checkBoxMask() const
{
    quint64 mask = 0;
    // Each check box found among the children adds one bit, the last one found at bit 0. Three
    // boxes checked, unchecked, checked give binary 101. Two masks are comparable only while the
    // same boxes are found in the same order.
    for (const QCheckBox* box : findChildren<QCheckBox*>()) {
        mask <<= 1;
        if (box->isChecked())
            mask |= 1;
    }
    return mask;
}
