// Meta keys of the diary, read and written through the meta model.
#include "document/MXVDocument.h"

#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"

namespace {
const QString kKey = QStringLiteral("key");
const QString kValue = QStringLiteral("value");
// A literal T sits between date and time, with no fraction and no zone. Values are written and
// parsed with this same pattern.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");
} // namespace

int MXVDocument::metaRow(const QString& key)
{
    // Also returns -1 when the meta model has not been created.
    if (!m_modelMeta)
        return -1;
    // Loads every row, so a key beyond the first batch the model fetched is still found. The first
    // matching row wins.
    m_modelMeta->fetchAll();
    for (int row = 0; row < m_modelMeta->rowCount(); ++row) {
        if (m_modelMeta->dataByRow(row, kKey).toString() == key)
            return row;
    }
    return -1;
}

QVariant MXVDocument::metaValue(const QString& key)
{
    const int row = metaRow(key);
    // A missing key gives an invalid QVariant, which the getters below turn into 0 through toInt
    // or into an empty string through toString.
    if (row < 0)
        return QVariant();
    return m_modelMeta->dataByRow(row, kValue);
}

bool MXVDocument::writeMetaValue(const QString& key, const QString& value)
{
    if (!m_modelMeta)
        return false;
    const int row = metaRow(key);
    // Changes the first row holding the key, or appends a new one. Either change stays in the
    // model until it is submitted.
    if (row >= 0)
        m_modelMeta->setDataByRow(row, kValue, value);
    else
        m_modelMeta->appendRecord({{kKey, key}, {kValue, value}});
    // A value that did not reach the file must not be read back as if it had.
    if (m_modelMeta->submitAllAndFetch())
        return true;
    // Drops the edit that was not submitted, so the model matches the file again.
    m_modelMeta->revertAll();
    return false;
}

bool MXVDocument::hasExportedTo()
{
    // Only the presence of the row counts; its value is not read.
    return metaRow(QStringLiteral("exportedTo")) >= 0;
}

QString MXVDocument::getKestrowDatabasePath()
{
    return metaValue(QStringLiteral("kestrowDatabasePath")).toString();
}

void MXVDocument::setKestrowDatabasePath(const QString& path)
{
    // g_changedByUser is set only when the value actually reached the file.
    if (writeMetaValue(QStringLiteral("kestrowDatabasePath"), path))
        g_changedByUser = true;
}

void MXVDocument::readFileVersion()
{
    if (!m_modelMeta)
        return;
    m_modelMeta->fetchAll();
    // Every matching row is read, so the last one wins. When there is none, m_fileVersion keeps
    // its earlier value.
    for (int row = 0; row < m_modelMeta->rowCount(); ++row) {
        if (m_modelMeta->dataByRow(row, kKey).toString() == QLatin1String("fileversion"))
            m_fileVersion = m_modelMeta->dataByRow(row, kValue).toString();
    }
}

void MXVDocument::setFileVersion(const QString& version)
{
    if (!m_modelMeta)
        return;
    m_modelMeta->fetchAll();
    bool found = false;
    for (int row = 0; row < m_modelMeta->rowCount(); ++row) {
        if (m_modelMeta->dataByRow(row, kKey).toString() == QLatin1String("fileversion")) {
            m_modelMeta->setDataByRow(row, kValue, version);
            found = true;
        }
    }
    // Without a fileversion row nothing is written; unlike writeMetaValue, no row is appended.
    if (found && !m_modelMeta->submitAllAndFetch())
        m_modelMeta->revertAll();
}

int MXVDocument::getImageUploadAdvertisingMessage1Shown()
{
    return metaValue(QStringLiteral("ImageUploadAdvertisingMessage1Shown")).toInt();
}

int MXVDocument::getImageUploadAdvertisingMessage2Shown()
{
    return metaValue(QStringLiteral("ImageUploadAdvertisingMessage2Shown")).toInt();
}

int MXVDocument::getNoFileSizeWarning()
{
    return metaValue(QStringLiteral("NoFileSizeWarning")).toInt();
}

void MXVDocument::setImageUploadAdvertisingMessage1Shown()
{
    writeMetaValue(QStringLiteral("ImageUploadAdvertisingMessage1Shown"), QStringLiteral("1"));
}

void MXVDocument::setImageUploadAdvertisingMessage2Shown()
{
    writeMetaValue(QStringLiteral("ImageUploadAdvertisingMessage2Shown"), QStringLiteral("1"));
}

void MXVDocument::setNoFileSizeWarning()
{
    writeMetaValue(QStringLiteral("NoFileSizeWarning"), QStringLiteral("1"));
}

QDateTime MXVDocument::getMasterDataImportVersion()
{
    const QVariant value = metaValue(QStringLiteral("masterDataImportVersion"));
    if (!value.isValid())
        return QDateTime();
    // A stored text in any other form gives an invalid QDateTime.
    return QDateTime::fromString(value.toString(), kDateTimeFormat);
}

void MXVDocument::setMasterDataImportVersion(const QDateTime& when)
{
    // An invalid time leaves the stored value as it was.
    if (!when.isValid())
        return;
    writeMetaValue(QStringLiteral("masterDataImportVersion"), when.toString(kDateTimeFormat));
}
