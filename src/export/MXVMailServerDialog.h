#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Asks for the outgoing mail server before every direct send, filled with
// the stored settings. The password lives in the desktop's keyring while
// "Passwort speichern" is checked, never in the settings.
class MXVMailServerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVMailServerDialog(QWidget* parent = nullptr);

    QString senderName() const { return m_senderName; }
    QString mailAddress() const { return m_mailAddress; }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    QString server() const { return m_server; }
    QString port() const { return m_port; }
    int connectionType() const { return m_connectionType; }

    // The hint beside the port for a connection type.
    static QString portHint(int connectionType);

    // The stored password: from the keyring, from this run, or a clear value
    // found in the settings (which is moved into the keyring on the way).
    static QString storedPassword();
    // Keeps the password by the box; the settings key is always left empty.
    // False when the keyring did not take a password to remember.
    static bool storePassword(const QString& password, bool save);
    // Whether the last keyring access found a keyring.
    static bool keyringAvailable();

public slots:
    void slotSendButton();
    void slotCancelButton();
    void slotConnectionTypeChanged(int index);

private:
    QLineEdit* m_editSenderName;
    QLineEdit* m_editMailAddress;
    QLineEdit* m_editUserName;
    QLineEdit* m_editPassword;
    QCheckBox* m_checkSavePassword;
    QLineEdit* m_editServer;
    QLineEdit* m_editPort;
    QLabel* m_labelPortHint;
    QComboBox* m_comboConnectionType;

    QString m_senderName;
    QString m_mailAddress;
    QString m_userName;
    QString m_password;
    QString m_server;
    QString m_port;
    int m_connectionType = 0;
};
