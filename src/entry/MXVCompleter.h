#pragma once

#include <memory>

#include <QCompleter>
#include <QString>
#include <QStringList>

class QSettings;
class QStringListModel;

// Suggestion texts were written to the settings store since the cloud
// synchronisation last copied them; that synchronisation clears it.
extern bool g_completerTextsChanged;

// The settings group of the current language's suggestion lists, "completer_<language>".
QString completerLanguageGroup();

// The texts of one list's settings array below the field group, in order.
QStringList readCompleterValues(const QString& fieldGroup);
// Rewrites the array with exactly the given texts.
void writeCompleterValues(const QString& fieldGroup, const QStringList& values);
void writeCompleterValues(QSettings& settings, const QString& fieldGroup, const QStringList& values);

// Writes the default lists of the current language (emptying its group first),
// unless onlyIfMissing is set and the group exists already.
void writeCompleterDefaults(bool onlyIfMissing);

// While one lives, the settings store stays read in memory and the default
// lists count as written: a refresh of every field builds and reads many
// completers, and each would otherwise read the whole store again (the
// settings file is parsed anew once no settings object holds it) and list
// every group of it.
class CompleterRefresh
{
public:
    CompleterRefresh();
    ~CompleterRefresh();
    CompleterRefresh(const CompleterRefresh&) = delete;
    CompleterRefresh& operator=(const CompleterRefresh&) = delete;

private:
    std::unique_ptr<QSettings> m_held;
};

// Rewrites one list's texts and its tab index; an empty field name means "simple".
void saveCompleterValues(int regIdx, const QString& table, const QString& field, const QStringList& values);

// One suggestion list of a field: loaded from the settings store, offered as a
// popup under the field, learning the texts typed into it.
class MXVCompleter : public QCompleter
{
    Q_OBJECT

public:
    MXVCompleter(int regIdx, const QString& table, int tableID, const QString& field, int columnID,
                 QObject* parent = nullptr);
    ~MXVCompleter() override;

    void loadFromSettings();
    void saveToSettings(bool onlyIfModified);
    void saveRegIdx(int regIdx);
    void saveTableId();
    void reload();

    QString fullText(const QString& displayText) const;
    bool removeEntry(int index);
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    int entryCount() const { return m_fullTexts.size(); }

    bool isModified() const { return m_modified; }
    QStringList fullTexts() const { return m_fullTexts; }
    QStringList displayTexts() const { return m_displayTexts; }
    int regIdx() const { return m_regIdx; }
    QString table() const { return m_table; }
    int tableID() const { return m_tableID; }
    bool tableIdStored() const { return m_tableIdStored; }
    QString field() const { return m_field; }
    int columnID() const { return m_columnID; }
    bool columnIdStored() const { return m_columnIdStored; }

    // How a text shows in the popup: one line, simplified, at most 60 characters.
    static QString displayForm(const QString& text);

    // The hint shown by a completer field whose list is still empty.
    static void showEmptyListHint();

public slots:
    void appendEntry(const QString& text);
    void updateFromWidget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString tableGroup() const;
    QString fieldGroup() const;
    void passEnabledToParent();

    bool m_enabled = true;
    bool m_modified = false;
    QStringList m_fullTexts;
    QStringList m_displayTexts;
    int m_regIdx;
    QString m_table;
    QString m_field;
    int m_tableID;
    bool m_tableIdStored = false;
    int m_columnID;
    bool m_columnIdStored = false;
    QStringListModel* m_model = nullptr;
};
