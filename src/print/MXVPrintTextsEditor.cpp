/*
 * Dialog that edits the process-wide print text model in place and keeps its window and header
 * geometry in the settings across openings. OK stores the model for the current language. Cancel,
 * Esc and the close button ask through confirmDiscard when the model's changed flag is set, and
 * then reload the stored texts, or the defaults when none are stored. The factory-defaults button
 * only resets the model; nothing reaches the store until OK.
 */
#include "print/MXVPrintTextsEditor.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "print/CBtTexts.h"

#include "ui_MXVPrintTextsEditor.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>

namespace {
const QString kGeometryKey = QStringLiteral("Geometries/PrintTexts/Geometry");
const QString kHeaderHKey = QStringLiteral("Geometries/PrintTexts/HeaderH");
const QString kHeaderVKey = QStringLiteral("Geometries/PrintTexts/HeaderV");
} // namespace

MXVPrintTextsEditor::MXVPrintTextsEditor(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVPrintTextsEditorClass>())
{
    ui->setupUi(this);
    // The dialog borrows the single model owned by CBtTexts, so every edit acts on that model
    // directly rather than on a copy.
    m_model = CBtTexts::instance()->model;

    QVariant value;
    if (CBtSettings::readValue(kGeometryKey, value))
        restoreGeometry(value.toByteArray());
    if (CBtSettings::readValue(kHeaderHKey, value))
        ui->tableView->horizontalHeader()->restoreState(value.toByteArray());
    if (CBtSettings::readValue(kHeaderVKey, value))
        ui->tableView->verticalHeader()->restoreState(value.toByteArray());

    ui->tableView->setModel(m_model);
    ui->tableView->resizeColumnsToContents();
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
}

MXVPrintTextsEditor::~MXVPrintTextsEditor()
{
    // Written on every destruction, whether the dialog was accepted or rejected.
    CBtSettings::writeValue(kGeometryKey, saveGeometry());
    CBtSettings::writeValue(kHeaderHKey, ui->tableView->horizontalHeader()->saveState());
    CBtSettings::writeValue(kHeaderVKey, ui->tableView->verticalHeader()->saveState());
}

bool MXVPrintTextsEditor::confirmDiscard()
{
    // With no model or no accepted edit, nothing is asked and the caller carries on.
    if (!m_model || !m_model->changed)
        return true;
    return MXVMessageBox::question(nullptr, tr("Änderungen verwerfen"),
                                   tr("Sollen die Änderungen verworfen werden?"),
                                   QMessageBox::Ok | QMessageBox::Abort) == QMessageBox::Ok;
}

void MXVPrintTextsEditor::restoreStoredTexts()
{
    if (!m_model)
        return;
    // Without a stored set the defaults were in force when the dialog opened;
    // a reload alone would leave the discarded edits in the model.
    if (!m_model->loadTexts())
        CBtTexts::instance()->reset();
    // The reload does not notify views.
    ui->tableView->setModel(m_model);
}

void MXVPrintTextsEditor::on_pushButtonOk_clicked()
{
    // Without a model nothing is saved, but the dialog still closes as accepted.
    if (m_model && !m_model->saveTexts())
        return;
    accept();
}

void MXVPrintTextsEditor::on_pushButtonCancel_clicked()
{
    if (!confirmDiscard())
        return;
    restoreStoredTexts();
    reject();
}

void MXVPrintTextsEditor::on_pb_factoryDefaults_clicked()
{
    const auto answer = MXVMessageBox::question(
        nullptr, tr("Auf Werkseinstellungen zurücksetzen"),
        tr("Beim Zurücksetzen gehen alle bisherigen Änderungen an den Standardtexten verloren. Möchten Sie "
           "wirklich zurücksetzen?"),
        QMessageBox::Ok | QMessageBox::Abort);
    if (answer != QMessageBox::Ok)
        return;
    // The reset reaches the store only if OK follows; Cancel or closing reloads the stored set
    // instead.
    CBtTexts::instance()->reset();
    // Setting the same model again makes the view read every row anew after the reset.
    ui->tableView->setModel(m_model);
}

void MXVPrintTextsEditor::closeEvent(QCloseEvent* event)
{
    if (!confirmDiscard()) {
        // Ignoring the event keeps the window open with the edits in place.
        event->ignore();
        return;
    }
    // Also after an unsaved reset, which sets no flag: only OK keeps changes.
    restoreStoredTexts();
    QDialog::closeEvent(event);
}

void MXVPrintTextsEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc without modifiers takes the same confirm-and-restore path as Cancel instead of
        // QDialog's plain reject.
        on_pushButtonCancel_clicked();
        return;
    }
    QDialog::keyPressEvent(event);
}
