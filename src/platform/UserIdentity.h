#pragma once

#include <QString>

// Who and where this program runs, as the lock-info file records it.
namespace UserIdentity {

// The login name: USER, else LOGNAME, else USERNAME, else the account's name
// from the password database; empty when none is known.
QString userName();

// The host name; empty when it cannot be read.
QString computerName();

} // namespace UserIdentity
