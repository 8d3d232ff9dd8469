#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class DiaryFixture;
class MessageBoxRecorder;

// Feeds damaged and hostile exchange files to the import, each into a fresh
// diary, and checks after each run what must always hold: the diary is sound,
// no report is half there, every report holds all of its file's rows, no
// photo names a missing picture, no picture or dictation is left without its
// report, and no file is deleted before a save. Report ids run over the whole
// 64 bits and, now and then, are of another kind.
class ExchangeFuzzer
{
public:
    // Small files for the test run; large ones (texts of 10 MB, now and then
    // 10,000 reports) for the long runs of the fuzz tool.
    enum Size
    {
        Small,
        Large
    };

    explicit ExchangeFuzzer(Size size = Small);
    ~ExchangeFuzzer();

    bool isValid() const;
    // One run: a file written from the seed, damaged by structure
    // (byteLevel false) or by its bytes, then imported. Empty when every
    // rule held, else what broke.
    QString run(quint32 seed, bool byteLevel);

private:
    void freshDiary();
    bool writeFile(const QString& path, quint32 seed, bool byteLevel);
    QString checkDiary() const;
    // Every report of the file in the diary holds all of the file's rows
    // that name it by its whole id, and no report whose id is no whole
    // number arrived.
    QString checkWholeReports(const QString& path) const;
    // The rule for deleting the file: only after a save, and never when one of
    // its reports ended in a database error.
    QString checkDeletion(const QString& path, const QString& name) const;

    Size m_size;
    QTemporaryDir m_dir;
    std::unique_ptr<DiaryFixture> m_diary;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};
