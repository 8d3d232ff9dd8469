#pragma once

#include <QString>

#include <memory>

// Where the program keeps secrets (the mail server's and the FTP server's
// passwords): the desktop's keyring, never the settings. Tests install a store
// of their own.
class SecretStore
{
public:
    enum Result
    {
        Done,
        NotFound,
        Unavailable // no keyring answered: the caller keeps the secret for the run only
    };

    virtual ~SecretStore() = default;

    virtual Result read(const QString& key, QString* secret) = 0;
    virtual Result write(const QString& key, const QString& secret) = 0;
    virtual Result remove(const QString& key) = 0;

    // The store in use: by default the desktop's keyring.
    static SecretStore* instance();
    // Installs a store (the caller keeps ownership); null restores the keyring.
    static void setInstance(SecretStore* store);
};

// The desktop's keyring through qtkeychain (Secret Service, KWallet). Each
// call waits for its job, at most timeoutMs.
class KeyringSecretStore : public SecretStore
{
public:
    explicit KeyringSecretStore(const QString& service, int timeoutMs = 10000);

    Result read(const QString& key, QString* secret) override;
    Result write(const QString& key, const QString& secret) override;
    Result remove(const QString& key) override;

private:
    QString m_service;
    int m_timeoutMs;
};
