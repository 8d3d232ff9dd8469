#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Files the program writes at a name the user chose or confirmed: exports,
// saved PDFs, receipts. Each is written beside the name and renamed into its
// place, so that the name never holds half a file, a symbolic link at the
// name is replaced (whatever it points to keeps its bytes) and an older file
// there goes only once the new one is whole. A folder at the name, and the
// open diary's own files, are refused before anything is written.
namespace ChosenFile {

// Tells whether path names one of the open diary's own files. The diary
// lives above this layer and installs its check; an empty function removes
// it.
using OwnFileCheck = std::function<bool(const QString& path)>;
void setOwnFileCheck(OwnFileCheck check);

// Why nothing may be written at path, as a message that names it; empty
// when it may.
QString refusal(const QString& path);

struct Result
{
    bool ok = false;
    // The message when the name was refused; nothing was written.
    QString refusal;
    // Why writing failed otherwise (the system's words); empty on success.
    QString errorText;
    // What the user is told when it failed: the refusal, else the writer's
    // own words for a failed write.
    QString message(const QString& writeFailed) const { return refusal.isEmpty() ? writeFailed : refusal; }
};

Result write(const QString& path, const QByteArray& bytes);
// The writer fills a device; when it returns false nothing is put in place.
Result write(const QString& path, const std::function<bool(QIODevice*)>& writer);
// As write, but only where nothing lies at the name yet; an existing file,
// link or folder there stays as it is.
Result writeNew(const QString& path, const QByteArray& bytes);

// For a writer that opens its file by name itself (a printer, a PDF writer):
// a temporary file beside the chosen name, put in its place by commit and
// removed when it is not committed.
class Pending
{
public:
    Pending() = default;
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // Refuses the name (Result::refusal) or makes the temporary.
    Result begin(const QString& path);
    bool isActive() const { return !m_temporary.isEmpty(); }
    QString path() const { return m_path; }
    QString temporaryPath() const { return m_temporary; }
    // Renames the temporary over the chosen name.
    Result commit();
    // Removes the temporary.
    void discard();

private:
    QString m_path;
    QString m_temporary;
};

} // namespace ChosenFile
