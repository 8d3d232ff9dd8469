#pragma once

#include "document/NamedConnection.h"
#include "document/RollbackCopy.h"
#include "platform/PlainFiles.h"

#include <QtGlobal>

#include <memory>

// What SQLite read of an exchange file: the size of the file it read when
// it opened it, and, where it read the exchange file in place (inPlace; not
// a private copy), the pieces it read.
struct ExchangeFileReads
{
    bool inPlace = false;
    qint64 size = -1;
    ReadPieces pieces;
    // The file SQLite read (in place or the private copy) was not whole:
    // fewer pages than its header counts, its last page cut short (where
    // SQLite does not go by that count), or a read within its pages that
    // found the file ended; or, read from a private copy,
    // the file or the log SQLite takes in with it was not whole as it lay
    // before the log was taken in (a log whose last frame is cut short). A
    // client still writes it, or it was cut short: such a read fails
    // instead of giving SQLite zeros for the bytes that are not there, and
    // such a copy is not read.
    bool cut = false;
};

// An exchange file opened for reading only, with its schema distrusted: it is
// outside input, and opening must neither create nor change a file in the
// cloud folder. No single statement may run past a number of steps of the
// database engine: a query the file makes endless stops with an error
// instead of hanging the program. A file read with its write-ahead log is
// read from a private copy (made before the connection opens); with reads
// given, the copy and its log are judged whole as they lie before the log
// is taken in.
class ExchangeConnection : private RollbackCopy, public NamedConnection
{
public:
    // Steps of the database engine one statement may take: some seconds of
    // work, far more than any statement of an import needs.
    static constexpr qint64 DefaultStepLimit = 1000000000;

    // With reads given, what SQLite reads of a file it reads in place is
    // noted there as it reads it, for as long as the connection is open,
    // and whether the file it reads (in place or the copy) is whole.
    explicit ExchangeConnection(const QString& path, qint64 stepLimit = DefaultStepLimit,
                                ExchangeFileReads* reads = nullptr);
    ~ExchangeConnection();

    // Whether a statement was stopped at the limit since the file was opened.
    bool limitReached() const;

private:
    struct Budget;
    std::unique_ptr<Budget> m_budget;
};
