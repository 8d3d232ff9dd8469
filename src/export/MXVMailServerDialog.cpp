/*
 * Shows a form for the sender, login and outgoing server of a mail, filled from CBtSettings, with
 * the password coming from KeptSecret. The constructor builds three group boxes, loads every
 * stored value and sets the port hint. slotSendButton checks that no field is empty, writes the
 * values back, hands the password to KeptSecret, and copies everything into the members that the
 * getters return after accept(). Cancel only rejects, so the getters keep their empty defaults and
 * connection type 0.
 */
#include "export/MXVMailServerDialog.h"

#include "common/CBtSettings.h"
#include "common/KeptSecret.h"
#include "common/MXVMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSenderName = QStringLiteral("MailServer/SenderName");
const QString kMailAddress = QStringLiteral("MailServer/MailAddress");
const QString kUserName = QStringLiteral("MailServer/UserName");
const QString kPassword = QStringLiteral("MailServer/Password");
const QString kServer = QStringLiteral("MailServer/Server");
const QString kPort = QStringLiteral("MailServer/Port");
const QString kSavePassword = QStringLiteral("MailServer/SavePassword");
const QString kConnectionType = QStringLiteral("MailServer/ConnectionType");

// The value starts invalid, so if CBtSettings::readValue does not fill it, the callers'
// toString(), toBool() and toInt() give an empty string, false and 0.
QVariant setting(const QString& key)
{
    QVariant value;
    CBtSettings::readValue(key, value);
    return value;
}

// Every caption gets the same minimum width, so the fields beside them start at the same place as
// long as no caption is wider.
QLabel* label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setMinimumWidth(125);
    return label;
}

// The object name lets the field be found with findChild.
QLineEdit* edit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(200);
    return edit;
}

QHBoxLayout* row(QWidget* caption, QWidget* field)
{
    auto* layout = new QHBoxLayout;
    layout->addWidget(caption);
    layout->addWidget(field);
    return layout;
}

} // namespace

MXVMailServerDialog::MXVMailServerDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Mailserver Konfiguration"));
    setWindowIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/5 Baubericht/09-baubericht-email.ico")));

    auto* userGroup = new QGroupBox(tr("Benutzerinformationen"), this);
    m_editSenderName = edit("lineEditSenderName", userGroup);
    m_editMailAddress = edit("lineEditMailAddress", userGroup);
    auto* userLayout = new QVBoxLayout(userGroup);
    userLayout->addLayout(row(label(tr("Absendername:"), userGroup), m_editSenderName));
    userLayout->addLayout(row(label(tr("E-Mail-Adresse:"), userGroup), m_editMailAddress));
    userLayout->addStretch();

    auto* loginGroup = new QGroupBox(tr("Anmeldeinformationen"), this);
    m_editUserName = edit("lineEditUserName", loginGroup);
    m_editPassword = edit("lineEditPassword", loginGroup);
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_checkSavePassword = new QCheckBox(tr("Passwort speichern"), loginGroup);
    m_checkSavePassword->setObjectName(QStringLiteral("checkBoxSavePassword"));
    auto* loginLayout = new QVBoxLayout(loginGroup);
    loginLayout->addLayout(row(label(tr("Benutzername:"), loginGroup), m_editUserName));
    loginLayout->addLayout(row(label(tr("Passwort:"), loginGroup), m_editPassword));
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(m_checkSavePassword);
    loginLayout->addLayout(saveRow);

    auto* serverGroup = new QGroupBox(tr("Serverinformationen"), this);
    m_editServer = edit("lineEditServer", serverGroup);
    m_editPort = new QLineEdit(serverGroup);
    m_editPort->setObjectName(QStringLiteral("lineEditPort"));
    m_editPort->setFixedWidth(40);
    m_labelPortHint = new QLabel(serverGroup);
    m_labelPortHint->setObjectName(QStringLiteral("labelPortHint"));
    m_comboConnectionType = new QComboBox(serverGroup);
    m_comboConnectionType->setObjectName(QStringLiteral("comboBoxConnectionType"));
    // The item data 0, 1 and 2 equals the item index. The constructor restores the index from the
    // stored data, and slotConnectionTypeChanged passes the index to portHint, so both rely on
    // that match.
    m_comboConnectionType->addItem(tr("Keine"), 0);
    m_comboConnectionType->addItem(QStringLiteral("STARTTLS"), 1);
    m_comboConnectionType->addItem(QStringLiteral("SSL/TLS"), 2);
    auto* serverLayout = new QVBoxLayout(serverGroup);
    serverLayout->addLayout(row(label(tr("Postausgangs-Server:"), serverGroup), m_editServer));
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(label(tr("Port:"), serverGroup));
    portRow->addWidget(m_editPort);
    portRow->addStretch();
    portRow->addWidget(m_labelPortHint);
    serverLayout->addLayout(portRow);
    serverLayout->addLayout(row(label(tr("Verbindungssicherheit:"), serverGroup), m_comboConnectionType));
    serverLayout->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    QPushButton* send = buttons->addButton(tr("Senden"), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("pushButtonSend"));
    QPushButton* cancel = buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    connect(send, &QPushButton::clicked, this, &MXVMailServerDialog::slotSendButton);
    connect(cancel, &QPushButton::clicked, this, &MXVMailServerDialog::slotCancelButton);

    // The fields are filled before the combo box's signal is connected, so restoring the index
    // does not call slotConnectionTypeChanged. The explicit call below sets the hint instead.
    m_editSenderName->setText(setting(kSenderName).toString());
    m_editMailAddress->setText(setting(kMailAddress).toString());
    m_editUserName->setText(setting(kUserName).toString());
    m_editServer->setText(setting(kServer).toString());
    m_editPort->setText(setting(kPort).toString());
    m_checkSavePassword->setChecked(setting(kSavePassword).toBool());
    // The password is read through KeptSecret with the stored save flag before keyringAvailable()
    // is asked below.
    m_editPassword->setText(storedPassword());
    const int type = setting(kConnectionType).toInt();
    // Any stored value outside 0 to 2, or none at all, falls back to index 0, "Keine". For
    // example, a stored 5 shows Keine with the hint for 587.
    m_comboConnectionType->setCurrentIndex(type >= 0 && type < 3 ? type : 0);
    slotConnectionTypeChanged(m_comboConnectionType->currentIndex());
    connect(m_comboConnectionType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MXVMailServerDialog::slotConnectionTypeChanged);

    // The note is added only when no keyring is found. It is added before the stretch that
    // follows, so it stays directly under the save box.
    if (!keyringAvailable()) {
        auto* note = new QLabel(
            tr("Kein Schlüsselbund verfügbar: das Passwort gilt nur bis zum Programmende."), loginGroup);
        note->setObjectName(QStringLiteral("labelKeyringNote"));
        note->setWordWrap(true);
        loginLayout->addWidget(note);
    }
    loginLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(userGroup);
    layout->addWidget(loginGroup);
    layout->addWidget(serverGroup);
    layout->addWidget(buttons);
}

QString MXVMailServerDialog::portHint(int connectionType)
{
    // Only type 2 (SSL/TLS) gives 465; 0, 1 and any other value give 587.
    return connectionType == 2 ? tr("Standard  465") : tr("Standard  587");
}

void MXVMailServerDialog::slotConnectionTypeChanged(int index)
{
    m_labelPortHint->setText(portHint(index));
}

void MXVMailServerDialog::slotCancelButton()
{
    reject();
}

void MXVMailServerDialog::slotSendButton()
{
    // The fields are checked in this order and the check stops at the first empty one, so only one
    // warning shows at a time. For example, with both user name and server empty, only the user
    // name is reported and the dialog stays open. Only emptiness is tested, so a single space or a
    // non-numeric port passes.
    const QList<QPair<QLineEdit*, QString>> required = {
        {m_editSenderName, tr("Sie haben keinen Absendernamen eingegeben.")},
        {m_editMailAddress, tr("Sie haben keine E-Mail-Adresse eingegeben.")},
        {m_editUserName, tr("Sie haben keinen Benutzernamen eingegeben.")},
        {m_editPassword, tr("Sie haben kein Passwort eingegeben.")},
        {m_editServer, tr("Sie haben keinen Postausgangs-Server eingegeben.")},
        {m_editPort, tr("Sie haben keinen Port eingegeben.")}};
    for (const auto& [field, text] : required) {
        if (field->text().isEmpty()) {
            MXVMessageBox::warning(this, tr("Fehlende Eingabe"), text);
            return;
        }
    }
    // Every setting is written before the password is handed over, so the settings hold the new
    // values even if the keyring then refuses.
    const bool save = m_checkSavePassword->isChecked();
    CBtSettings::writeValue(kSenderName, m_editSenderName->text());
    CBtSettings::writeValue(kMailAddress, m_editMailAddress->text());
    CBtSettings::writeValue(kUserName, m_editUserName->text());
    CBtSettings::writeValue(kServer, m_editServer->text());
    CBtSettings::writeValue(kPort, m_editPort->text());
    CBtSettings::writeValue(kSavePassword, save);
    CBtSettings::writeValue(kConnectionType, m_comboConnectionType->currentData());
    // The user asked to keep the password: a keyring that refused is told now,
    // not only by the next dialog.
    if (!storePassword(m_editPassword->text(), save)) {
        // A refused keyring does not stop the send: after the warning, the values are still taken
        // and the dialog is accepted.
        MXVMessageBox::warning(this, tr("Passwort speichern"),
                               tr("Der Schlüsselbund hat das Passwort nicht gespeichert: es gilt nur bis "
                                  "zum Programmende."));
    }

    // The getters' values are copied only here, right before accept(), so after a cancel they stay
    // empty.
    m_senderName = m_editSenderName->text();
    m_mailAddress = m_editMailAddress->text();
    m_userName = m_editUserName->text();
    m_password = m_editPassword->text();
    m_server = m_editServer->text();
    m_port = m_editPort->text();
    // The connection type is taken from the combo's item data, not from its index.
    m_connectionType = m_comboConnectionType->currentData().toInt();
    accept();
}

// --- the password ---------------------------------------------------------------------------

bool MXVMailServerDialog::keyringAvailable()
{
    return KeptSecret::keyringAvailable();
}

QString MXVMailServerDialog::storedPassword()
{
    // The save flag is read fresh from the settings, so after a send it follows the box as it was
    // when sent.
    return KeptSecret::load(kPassword, setting(kSavePassword).toBool());
}

bool MXVMailServerDialog::storePassword(const QString& password, bool save)
{
    return KeptSecret::keep(kPassword, password, save);
}
