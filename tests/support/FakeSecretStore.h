/*
 * Implements SecretStore with a QMap in memory; it is set as the instance on construction and
 * cleared on destruction. When "unavailable" is set, every call answers Unavailable and leaves the
 * map untouched.
 */
#pragma once

#include "platform/SecretStore.h"

#include <QMap>

// A keyring in memory, installed while the object lives; "unavailable" plays
// a desktop without a keyring.
class FakeSecretStore : public SecretStore
{
public:
    FakeSecretStore() { SecretStore::setInstance(this); }
    // Clears the instance to nullptr without checking which store is installed.
    ~FakeSecretStore() override { SecretStore::setInstance(nullptr); }
    FakeSecretStore(const FakeSecretStore&) = delete;
    FakeSecretStore& operator=(const FakeSecretStore&) = delete;

    Result read(const QString& key, QString* secret) override
    {
        if (unavailable)
            return Unavailable;
        // Without the key, the output string is left as it was.
        if (!secrets.contains(key))
            return NotFound;
        *secret = secrets.value(key);
        return Done;
    }
    Result write(const QString& key, const QString& secret) override
    {
        if (unavailable)
            return Unavailable;
        secrets.insert(key, secret);
        return Done;
    }
    Result remove(const QString& key) override
    {
        if (unavailable)
            return Unavailable;
        // QMap::remove returns how many entries went, so only an existing key gives Done.
        return secrets.remove(key) ? Done : NotFound;
    }

    QMap<QString, QString> secrets;
    bool unavailable = false;
};
