/*
 * Lets the user pick the program language from seven radio buttons, each tied to a numeric code
 * stored under SettingsKeys::Language. actionLoad sets the buttons from the stored code; it runs
 * on construction and on every rejection. actionSave runs on acceptance and stores the checked
 * button's code. OK then compares the chosen code with the loaded one. On a change it offers a
 * restart that closes the diary, records it for reopening and ends the event loop with
 * Startup::RestartExitCode.
 */
#include "app/MXVLanguageWidget.h"

#include "ui_MXVLanguageWidget.h"

#include "app/MXVMainWindow.h"
#include "app/Startup.h"
#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"

#include <QCoreApplication>
#include <QRadioButton>

#include <utility>

namespace {
struct LanguageButton
{
    int code;
    // A pointer to a Ui member, so one table can reach each button of the form through the ui
    // object.
    QRadioButton* Ui::MXVLanguageWidgetClass::*button;
};

const LanguageButton LanguageButtons[] = {
    {42, &Ui::MXVLanguageWidgetClass::radioButtonLangGerman},
    {31, &Ui::MXVLanguageWidgetClass::radioButtonLangEnglish},
    {51, &Ui::MXVLanguageWidgetClass::radioButtonLangEnglishUS},
    {111, &Ui::MXVLanguageWidgetClass::radioButtonLangSpanish},
    {37, &Ui::MXVLanguageWidgetClass::radioButtonLangFrench},
    {25, &Ui::MXVLanguageWidgetClass::radioButtonLangChinese},
    {129, &Ui::MXVLanguageWidgetClass::radioButtonLangUkrainian},
};
} // namespace

MXVLanguageWidget::MXVLanguageWidget(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVLanguageWidgetClass>())
{
    // The form must exist before actionLoad touches its buttons.
    ui->setupUi(this);
    actionLoad();
    connect(this, &QDialog::accepted, this, &MXVLanguageWidget::actionSave);
    connect(this, &QDialog::rejected, this, &MXVLanguageWidget::actionLoad);
}

MXVLanguageWidget::~MXVLanguageWidget() = default;

MXVLanguageWidget::ExitFunction& MXVLanguageWidget::exitFunction()
{
    // One function is shared by every instance of the dialog, and it starts empty.
    static ExitFunction exit;
    return exit;
}

void MXVLanguageWidget::setExitFunction(ExitFunction exit)
{
    exitFunction() = std::move(exit);
}

void MXVLanguageWidget::actionLoad()
{
    // A missing setting reads as 0, which matches none of the seven codes, so every button is left
    // unchecked.
    m_currentCode = CBtSettings().value(QLatin1String(SettingsKeys::Language), 0).toInt();
    // Radio buttons of one group box are exclusive: none is checked when the
    // stored code is none of the seven, so the exclusivity is lifted meanwhile.
    for (const LanguageButton& language : LanguageButtons) {
        QRadioButton* button = (*ui).*language.button;
        button->setAutoExclusive(false);
        button->setChecked(language.code == m_currentCode);
        button->setAutoExclusive(true);
    }
}

void MXVLanguageWidget::actionSave()
{
    // The first checked button wins. With none checked, nothing is written and m_chosenCode keeps
    // its earlier value.
    for (const LanguageButton& language : LanguageButtons) {
        if (((*ui).*language.button)->isChecked()) {
            CBtSettings::writeValue(QLatin1String(SettingsKeys::Language), language.code);
            m_chosenCode = language.code;
            return;
        }
    }
}

void MXVLanguageWidget::on_pushButtonOk_clicked()
{
    // accept() emits accepted, so actionSave has already stored the choice and set m_chosenCode
    // before the comparison.
    accept();
    if (m_chosenCode == m_currentCode || !m_document || !m_mainWindow)
        return;

    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Question;
    request.title = tr("Sprache wurde geändert");
    request.text = tr("Soll das Programm jetzt neu gestartet werden?");
    request.informativeText = tr("(Die neue Spracheinstellung erfordert einen Programm-Neustart)");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::Yes;
    request.buttonTexts.insert(QMessageBox::Yes, tr("Jetzt neu starten"));
    request.buttonTexts.insert(QMessageBox::No, tr("Später neu starten"));
    if (MXVMessageBox::show(m_mainWindow, request) != QMessageBox::Yes) {
        // Rereading makes m_currentCode equal the stored choice, so a later OK without a change
        // does not ask again.
        actionLoad();
        return;
    }

    // Only a diary that is valid and not new has a file to reopen; otherwise the path stays empty.
    const QString path = m_document->isValid() && !m_document->isNew() ? m_document->filepath() : QString();
    // Cancelling the save question keeps the program running; the new
    // language is stored and applies at the next start.
    if (!m_mainWindow->closeDocument(true))
        return;
    // With no diary open the program comes back without one.
    if (path.isEmpty())
        CBtSettings().remove(QLatin1String(SettingsKeys::ReopenFilename));
    else
        CBtSettings::writeValue(QLatin1String(SettingsKeys::ReopenFilename), path);
    if (exitFunction())
        exitFunction()(Startup::RestartExitCode);
    else
        QCoreApplication::exit(Startup::RestartExitCode);
}

void MXVLanguageWidget::on_pushButtonCancel_clicked()
{
    reject();
}
