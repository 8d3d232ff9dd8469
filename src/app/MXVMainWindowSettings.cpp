#include "app/MXVMainWindow.h"

#include "app/MXVExchangeSettingsDialog.h"
#include "app/MXVLanguageWidget.h"
#include "document/MXVSqlTableModel.h"
#include "entry/CompleterEditor.h"
#include "entry/MXVCompleter.h"
#include "media/MXVSketchSizeDialog.h"
#include "print/CBtConfigDialog.h"
#include "print/CBtPrintoutSettings.h"
#include "print/CBtProjectLogoDialog.h"
#include "print/MXVPrintTextsEditor.h"

#include <memory>
#include <vector>

// The settings menu's exchange file, language and suggestion editor, and the
// set-up that keeps the stored suggestion lists in step with the text columns.

namespace {

// The text columns of one section kind that take suggestions, with the tab
// index ("regIdx") their lists are filed under. Where rewrite is set the
// stored tab index is put back to this one on every run.
struct SuggestionColumns
{
    int modelType;
    int regIdx;
    bool rewrite;
    std::vector<const char*> fields;
};

const std::vector<SuggestionColumns>& suggestionColumns()
{
    using M = MXVSqlTableModel;
    static const std::vector<SuggestionColumns> columns = {
        {M::TypeWorkforce, 1, false, {"comment"}},
        {M::TypeAttendee, 1, false, {"comment"}},
        {M::TypeTimeRecording, 1, false, {"person_type"}},
        {M::TypeDelay, 2, false, {"description"}},
        {M::TypeObstruction, 2, false, {"description"}},
        {M::TypeConcern, 2, false, {"description"}},
        {M::TypeDeficiency, 2, false, {"description", "roomname", "roombook_number"}},
        {M::TypePhoto2, 2, false, {"comment"}},
        {M::TypePhoto3, 2, false, {"comment"}},
        {M::TypeAcceptance, 0, false, {"description"}},
        {M::TypePhoto1, 0, false, {"comment"}},
        {M::TypeDirective, 3, true, {"description"}},
        {M::TypeConstructionMeasure, 3, true, {"description", "location", "kks"}},
        {M::TypePhoto4, 3, true, {"comment"}},
        {M::TypeAuxiliaryService, 4, true, {"description"}},
        {M::TypeTelephoneNotice, 4, true, {"description"}},
        {M::TypeConstructionMaterial,
         5,
         false,
         {"workflow", "material", "unit", "note", "conditions", "process"}},
        {M::TypePhoto5, 5, false, {"comment"}},
        {M::TypeScheduledDelivery, 6, false, {"comment", "deliveryindex", "deliverynumber"}},
        {M::TypeEquipment, 7, false, {"operating_zone", "equipment", "comment", "downtime_reasons"}},
    };
    return columns;
}

// The report's own fields whose lists moved between tabs: the tests and notes
// texts (columns 6 and 9) to tab 4, the interventions text (column 7) to tab 3.
void moveReportFieldList(MXVCompleter* completer)
{
    if (completer->tableID() != MXVSqlTableModel::TypeMxv)
        return;
    const int column = completer->columnID();
    if (completer->regIdx() == 3 && (column == 6 || column == 9))
        completer->saveRegIdx(4);
    else if (completer->regIdx() == 4 && column == 7)
        completer->saveRegIdx(3);
}

} // namespace

void MXVMainWindow::updateCompleters()
{
    const CompleterRefresh refresh;
    const QList<MXVCompleter*> completers = findChildren<MXVCompleter*>();
    for (MXVCompleter* completer : completers) {
        moveReportFieldList(completer);
        // Reading again also refreshes the list the field's popup shows.
        completer->reload();
        if (!completer->tableIdStored())
            completer->saveToSettings(false);
        completer->saveTableId();
    }

    const QList<MXVSqlTableModel*> models = findChildren<MXVSqlTableModel*>();
    for (MXVSqlTableModel* model : models) {
        for (const SuggestionColumns& columns : suggestionColumns()) {
            if (columns.modelType != model->modelType())
                continue;
            for (const char* field : columns.fields)
                registerCompleter(columns.regIdx, model, QLatin1String(field), columns.rewrite);
        }
    }
}

void MXVMainWindow::registerCompleter(int regIdx, MXVSqlTableModel* model, const QString& field,
                                      bool rewriteGroup)
{
    const int column = model->fieldIndex(field);
    if (column < 0)
        return;
    const QString header = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const auto completer =
        std::make_unique<MXVCompleter>(regIdx, model->objectName(), model->modelType(), header, column);
    if (!completer->tableIdStored() || !completer->columnIdStored())
        completer->saveToSettings(false);
    completer->saveTableId();
    if (rewriteGroup)
        completer->saveRegIdx(regIdx);
}

void MXVMainWindow::on_actionExportImportSettings_triggered()
{
    MXVExchangeSettingsDialog dialog(this);
    dialog.exec();
}

void MXVMainWindow::on_actionSettingsSketchSize_triggered()
{
    MXVSketchSizeDialog dialog(this);
    dialog.exec();
}

void MXVMainWindow::on_actionPrintoutSettings_triggered()
{
    CBtPrintoutSettings dialog(this);
    dialog.exec();
}

void MXVMainWindow::on_actionSchriftarten_triggered()
{
    CBtConfigDialog dialog(this);
    dialog.exec();
}

void MXVMainWindow::on_actionDrucktexte_triggered()
{
    MXVPrintTextsEditor dialog(this);
    dialog.exec();
}

void MXVMainWindow::on_actionSettingsProjectLogo_triggered()
{
    // The logos are stored in the diary.
    if (!hasOpenDiary())
        return;
    CBtProjectLogoDialog dialog(this);
    dialog.exec();
}

void MXVMainWindow::on_actionSettingsLanguage_triggered()
{
    if (!m_languageWidget)
        return;
    m_languageWidget->setDocument(m_document);
    m_languageWidget->setMainWindow(this);
    m_languageWidget->exec();
}

void MXVMainWindow::on_actionVorschlagtexte_triggered()
{
    CompleterEditor::runFor(this);
}
