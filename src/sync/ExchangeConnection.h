#pragma once

#include "document/NamedConnection.h"

#include <QtGlobal>

#include <memory>

class QTemporaryDir;

// A file in write-ahead-log mode cannot be read in place without SQLite
// writing beside it: such a file is read from a private copy in the rollback
// journal mode, with what its log beside it holds. Made before the
// connection opens (a base of ExchangeConnection).
class ExchangeFileCopy
{
protected:
    explicit ExchangeFileCopy(const QString& path);
    ~ExchangeFileCopy();
    // The file to open: the copy, or the file itself.
    QString fileToOpen() const { return m_fileToOpen; }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_fileToOpen;
};

// An exchange file opened for reading only, with its schema distrusted: it is
// outside input, and opening must neither create nor change a file in the
// cloud folder. No single statement may run past a number of steps of the
// database engine: a query the file makes endless stops with an error
// instead of hanging the program.
class ExchangeConnection : private ExchangeFileCopy, public NamedConnection
{
public:
    // Steps of the database engine one statement may take: some seconds of
    // work, far more than any statement of an import needs.
    static constexpr qint64 DefaultStepLimit = 1000000000;

    explicit ExchangeConnection(const QString& path, qint64 stepLimit = DefaultStepLimit);
    ~ExchangeConnection();

    // Whether a statement was stopped at the limit since the file was opened.
    bool limitReached() const;

private:
    struct Budget;
    std::unique_ptr<Budget> m_budget;
};
