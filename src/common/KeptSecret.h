#pragma once

#include <QString>

// Passwords a dialog offers to remember: kept in the secret store (the
// desktop's keyring) under their settings key, never in the settings. The
// settings key itself is always written empty; a value found there (left by
// an older version or a settings file) moves into the store. Without a
// keyring a password lasts until the program ends.
namespace KeptSecret {

// The remembered password of key; empty when saved is false or nothing is kept.
// A password in the clear under key is moved into the store and returned
// whatever saved says.
QString load(const QString& key, bool saved);

// Remembers the password (save) or forgets it; the settings key becomes empty.
// False when the keyring did not take a password to remember: it is then kept
// for this run only.
bool keep(const QString& key, const QString& password, bool save);

// False once the keyring failed to answer: passwords then last for the run only.
bool keyringAvailable();

} // namespace KeptSecret
