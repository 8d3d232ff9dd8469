#pragma once

#include <QSqlDatabase>
#include <QString>

// The short-lived connection "DOCUMENTS" on a documents database. It is added
// and opened by the constructor and closed and removed when the object goes,
// so no path leaves the name registered.
class DocumentsConnection
{
public:
    static constexpr const char* Name = "DOCUMENTS";

    explicit DocumentsConnection(const QString& path);
    ~DocumentsConnection();

    DocumentsConnection(const DocumentsConnection&) = delete;
    DocumentsConnection& operator=(const DocumentsConnection&) = delete;

    bool isOpen() const { return m_open; }
    // The driver's text when the open failed.
    QString errorText() const { return m_errorText; }
    QSqlDatabase db() const;
    // Closes and removes the connection now; the destructor then does nothing.
    void close();

private:
    bool m_open = false;
    bool m_added = false;
    QString m_errorText;
};
