#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// One row of the print texts: the default text (as translated) and the text
// printed in its place.
struct PrintTextEntry
{
    QString templateText;
    QString outputText;
};

// The standard print texts as a two-column table (default text, printed text),
// one row per distinct default text, stored per language in the settings
// group "printTexts_<language number>".
class MXVPrintTextModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    MXVPrintTextModel(const QStringList& defaults, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setDefaults(const QStringList& defaults);
    // Overlays the stored texts of the current language; false when the store
    // holds no usable set (the rows are then unchanged).
    bool loadTexts();
    // Replaces the current language's group with all rows; always true.
    bool saveTexts();

    QString text(int index) const;
    QMap<QString, QString> textsMap() const;
    const QList<PrintTextEntry>& entries() const { return m_entries; }

    // The settings group of the current language.
    static QString settingsGroup();
    // True when the new text has the same "%<digits>" parameters as the template, in any order.
    static bool sameParameters(const QString& templateText, const QString& newText);

    // Set by every accepted edit; never cleared while the program runs.
    bool changed = false;

private:
    void sortEntries();

    QList<PrintTextEntry> m_entries;
    QStringList m_defaults;
};

// The one set of standard print texts of the process, addressed by a fixed
// index 0 to 90. Made on first use, never destroyed.
class CBtTexts : public QObject
{
    Q_OBJECT

public:
    static constexpr int TextCount = 91;

    static CBtTexts* instance();

    // The text to print for an index; empty outside 0 to 90.
    static QString text(int index);
    // Back to the defaults; the settings store is not touched.
    void reset();

    MXVPrintTextModel* model = nullptr;

    // The 91 default texts in index order, translated for the current language.
    static QStringList defaultTexts();

private:
    CBtTexts();
    static CBtTexts* s_instance;
};

// Default text -> printed text over all print texts, for scripts; empty when
// the print texts have no model.
QMap<QString, QString> currentPrintTextsMap();
