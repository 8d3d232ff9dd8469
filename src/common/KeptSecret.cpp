/*
 * Keeps passwords through SecretStore, with a per-run hash as the fallback. load and keep share
 * that hash and the keyringSeen flag, and each store answer resets the flag through noteAnswer, so
 * keyringAvailable reflects only the latest answer.
 */
#include "common/KeptSecret.h"

#include "common/CBtSettings.h"
#include "platform/SecretStore.h"

#include <QHash>

namespace {

// Without a keyring the passwords are kept here until the program ends.
QHash<QString, QString>& runPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

bool& keyringSeen()
{
    // Starts true, so the keyring counts as available until a store call answers Unavailable.
    static bool seen = true;
    return seen;
}

void noteAnswer(SecretStore::Result result)
{
    keyringSeen() = result != SecretStore::Unavailable;
}

} // namespace

namespace KeptSecret {

QString load(const QString& key, bool saved)
{
    SecretStore* store = SecretStore::instance();
    QVariant stored;
    CBtSettings::readValue(key, stored);
    const QString clear = stored.toString();
    if (!clear.isEmpty()) {
        // The value in the clear is returned and the setting emptied even when the store refuses
        // it; the password then lives only in the run hash.
        noteAnswer(store->write(key, clear));
        if (!keyringSeen())
            runPasswords().insert(key, clear);
        CBtSettings::writeValue(key, QString());
        return clear;
    }
    if (!saved)
        return QString();
    const QString forRun = runPasswords().value(key);
    if (!forRun.isEmpty())
        return forRun;
    QString secret;
    const SecretStore::Result read = store->read(key, &secret);
    noteAnswer(read);
    return read == SecretStore::Done ? secret : QString();
}

bool keep(const QString& key, const QString& password, bool save)
{
    CBtSettings::writeValue(key, QString());
    SecretStore* store = SecretStore::instance();
    // Dropped first, so that a failed write below leaves the new password in the hash, not a stale
    // one.
    runPasswords().remove(key);
    if (!save) {
        noteAnswer(store->remove(key));
        return true;
    }
    const SecretStore::Result written = store->write(key, password);
    noteAnswer(written);
    if (written == SecretStore::Done)
        return true;
    runPasswords().insert(key, password);
    return false;
}

bool keyringAvailable()
{
    return keyringSeen();
}

} // namespace KeptSecret
