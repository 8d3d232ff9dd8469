/*
 * A modal dialog that asks, for one misspelt word at a time, what to do with it. checkWord loads
 * the word and its suggestions with prepare, restores the dialog's last position, runs it and
 * stores the position again. Each action button records its choice through finish and closes the
 * dialog. Cancel or closing the window leaves the AbortCheck that prepare set.
 */
#include "entry/MXVSpellCheckerDialog.h"

#include "entry/MXVSpellChecker.h"
#include "ui_MXVSpellCheckerDialog.h"

#include <QIcon>
#include <QSettings>

namespace {
// Settings keys for the dialog's last position; without saved values it opens at 200, 0.
const QString keyX = QStringLiteral("spellCheckerDialogX");
const QString keyY = QStringLiteral("spellCheckerDialogY");
} // namespace

QString MXVSpellCheckerDialog::windowIconPath()
{
    return QStringLiteral(":/MXVMainWindow/Resources/6 Einstellungen/11-einstellungen-rechtschreib.ico");
}

MXVSpellCheckerDialog::MXVSpellCheckerDialog(MXVSpellChecker* checker, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::MXVSpellCheckerDialog>()), m_checker(checker)
{
    m_ui->setupUi(this);
    setWindowIcon(QIcon(windowIconPath()));
    m_ui->btnCancel->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")));

    // Choosing a suggestion copies it into the replacement field, where it can still be edited.
    connect(m_ui->listWidget, &QListWidget::currentTextChanged, m_ui->ledtReplaceWith, &QLineEdit::setText);
    connect(m_ui->btnAdd2Dictionary, &QPushButton::clicked, this, &MXVSpellCheckerDialog::add2Dictionary);
    connect(m_ui->btnReplaceOnce, &QPushButton::clicked, this, &MXVSpellCheckerDialog::replaceOnce);
    connect(m_ui->btnReplaceAll, &QPushButton::clicked, this, &MXVSpellCheckerDialog::replaceAll);
    connect(m_ui->btnIgnoreOnce, &QPushButton::clicked, this, &MXVSpellCheckerDialog::ignoreOnce);
    connect(m_ui->btnIgnoreAll, &QPushButton::clicked, this, &MXVSpellCheckerDialog::ignoreAll);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

MXVSpellCheckerDialog::~MXVSpellCheckerDialog() = default;

QString MXVSpellCheckerDialog::replacement() const
{
    return m_ui->ledtReplaceWith->text();
}

void MXVSpellCheckerDialog::prepare(const QString& word)
{
    m_word = word;
    m_ui->lblUnknownWord->setText(QStringLiteral("<b>%1</b>").arg(word));
    m_ui->ledtReplaceWith->clear();
    m_ui->listWidget->clear();
    if (m_checker)
        m_ui->listWidget->addItems(m_checker->suggest(word));
    if (m_ui->listWidget->count() > 0) {
        // Selecting the first row also fills the replacement field through the connection in the
        // constructor.
        m_ui->listWidget->setCurrentRow(0);
        m_ui->listWidget->item(0)->setSelected(true);
    }
    // Reset for each word, so a dialog closed without an action button counts as an abort.
    m_result = AbortCheck;
}

SpellCheckAction MXVSpellCheckerDialog::checkWord(const QString& word)
{
    prepare(word);
    QSettings settings;
    move(settings.value(keyX, 200).toInt(), settings.value(keyY, 0).toInt());
    exec();
    settings.setValue(keyX, pos().x());
    settings.setValue(keyY, pos().y());
    return m_result;
}

void MXVSpellCheckerDialog::finish(SpellCheckAction action)
{
    m_result = action;
    accept();
}

void MXVSpellCheckerDialog::ignoreOnce()
{
    finish(IgnoreOnce);
}

void MXVSpellCheckerDialog::ignoreAll()
{
    // The word is accepted in the dictionary for the rest of the run, so later occurrences pass
    // isCorrect.
    if (m_checker)
        m_checker->addToSession(m_word);
    finish(IgnoreAll);
}

void MXVSpellCheckerDialog::replaceOnce()
{
    finish(ReplaceOnce);
}

void MXVSpellCheckerDialog::replaceAll()
{
    finish(ReplaceAll);
}

void MXVSpellCheckerDialog::add2Dictionary()
{
    // Unlike ignoreAll, this also writes the word to the user dictionary file.
    if (m_checker)
        m_checker->addToUserDictionary(m_word);
    finish(AddToDict);
}
