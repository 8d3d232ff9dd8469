#include "LimitedFileSystem.h"
#include "TestMain.h"

#include "platform/PlainFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <random>

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

QByteArray noise(qint64 size, quint32 seed)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A stretch of data in a file that reads as zeros elsewhere.
struct Data
{
    qint64 offset;
    QByteArray bytes;
};

// Writes the file at path size bytes long: with every zero written
// (sparse false), or with only the data written and holes between.
bool writeFile(const QString& path, qint64 size, const QList<Data>& data, bool sparse)
{
    QFile::remove(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::ftruncate(fd, off_t(size)) == 0;
    if (!sparse) {
        const QByteArray zeros(int(MiB), '\0');
        for (qint64 at = 0; ok && at < size; at += MiB)
            ok = ::pwrite(fd, zeros.constData(), size_t(qMin(MiB, size - at)), off_t(at)) ==
                 qMin(MiB, size - at);
    }
    for (const Data& stretch : data)
        ok = ok && ::pwrite(fd, stretch.bytes.constData(), size_t(stretch.bytes.size()),
                            off_t(stretch.offset)) == stretch.bytes.size();
    return ::close(fd) == 0 && ok;
}

QByteArray digestOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    const QByteArray digest = contentDigest(fd, qint64(size));
    ::close(fd);
    return digest;
}

bool writeAt(const QString& path, qint64 offset, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    const bool ok =
        fd >= 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(offset)) == bytes.size();
    return fd >= 0 && ::close(fd) == 0 && ok;
}

QByteArray readAt(const QString& path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return file.read(length);
}

// Data longer than what is read and hashed at once, a hole of megabytes, more
// data, zeros written, and a last block shorter than the others.
constexpr qint64 LargeSize = 82 * MiB + 4097;
QList<Data> largeData()
{
    return {
        {0, noise(70 * MiB + 3 * KiB, 1)}, {78 * MiB, noise(3 * MiB, 2)}, {LargeSize - 100, noise(100, 3)}};
}

} // namespace

Q_DECLARE_METATYPE(QList<Data>)

// What tells whether a file still holds the bytes a reader read: a digest of
// all its bytes (holes counted as their zeros), or the digests of the pieces
// the reader read. Large files are hashed by several threads at once, which
// must come to the same result as reading them in order.
class TestPlainFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void sameBytesSameDigest_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<Data>>("data");
        QTest::newRow("empty") << qint64(0) << QList<Data>();
        QTest::newRow("shorter than a block") << qint64(1000) << QList<Data>{{10, noise(500, 4)}};
        QTest::newRow("a few blocks, a hole between")
            << qint64(1 * MiB + 7)
            << QList<Data>{{0, noise(100 * KiB, 5)}, {900 * KiB, noise(124 * KiB + 7, 6)}};
        QTest::newRow("zeros only") << qint64(5 * MiB) << QList<Data>();
        QTest::newRow("megabytes of data around a hole") << LargeSize << largeData();
    }
    // Written zeros and holes read alike, and so digest alike, also where
    // the file system cannot look for the data past a hole (all is read).
    void sameBytesSameDigest()
    {
        QFETCH(qint64, size);
        QFETCH(QList<Data>, data);
        QVERIFY(writeFile(path("written"), size, data, false));
        QVERIFY(writeFile(path("sparse"), size, data, true));
        const QByteArray written = digestOf(path("written"));
        QVERIFY(!written.isEmpty());
        QCOMPARE(digestOf(path("sparse")), written);
        QCOMPARE(digestOf(path("written")), written);
        LimitedFileSystem noLooks;
        noLooks.refuseSeekData();
        QCOMPARE(digestOf(path("sparse")), written);
    }

    void changedBytesOtherDigest_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("looks");
        // from < 0: one byte at to is flipped; else length bytes at from and
        // at to change places. looks: whether the file system can look for
        // the data past a hole (lseek with SEEK_DATA).
        QTest::newRow("first byte") << qint64(-1) << qint64(0) << qint64(1) << true;
        QTest::newRow("a byte in the middle of the data")
            << qint64(-1) << qint64(33 * MiB + 5) << qint64(1) << true;
        QTest::newRow("a byte past the first stretch hashed at once")
            << qint64(-1) << qint64(69 * MiB + 1) << qint64(1) << true;
        QTest::newRow("a byte in the hole") << qint64(-1) << qint64(75 * MiB) << qint64(1) << true;
        QTest::newRow("last byte") << qint64(-1) << LargeSize - 1 << qint64(1) << true;
        QTest::newRow("two blocks changed places")
            << qint64(64 * KiB) << qint64(40 * MiB) << qint64(64 * KiB) << true;
        QTest::newRow("two blocks a stretch apart changed places")
            << qint64(2 * MiB) << qint64(78 * MiB) << qint64(64 * KiB) << true;
        QTest::newRow("data and zeros changed places")
            << qint64(3 * MiB) << qint64(74 * MiB) << qint64(64 * KiB) << true;
        QTest::newRow("a byte in the middle of the data, no looks for data")
            << qint64(-1) << qint64(33 * MiB + 5) << qint64(1) << false;
        QTest::newRow("a byte in the hole, no looks for data")
            << qint64(-1) << qint64(75 * MiB) << qint64(1) << false;
        QTest::newRow("data and zeros changed places, no looks for data")
            << qint64(3 * MiB) << qint64(74 * MiB) << qint64(64 * KiB) << false;
    }
    // Any change of the bytes, their order included, gives another digest;
    // putting them back gives the first again.
    void changedBytesOtherDigest()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(qint64, length);
        QFETCH(bool, looks);
        LimitedFileSystem fileSystem;
        if (!looks)
            fileSystem.refuseSeekData();
        const QString file = path("changed");
        if (!QFile::exists(file))
            QVERIFY(writeFile(file, LargeSize, largeData(), true));
        const QByteArray before = digestOf(file);
        QVERIFY(!before.isEmpty());
        const QByteArray atTo = readAt(file, to, length);
        const QByteArray atFrom = from < 0 ? QByteArray() : readAt(file, from, length);
        if (from < 0) {
            QVERIFY(writeAt(file, to, QByteArray(1, char(atTo.at(0) ^ 0x5a))));
        } else {
            QVERIFY(atFrom != atTo);
            QVERIFY(writeAt(file, from, atTo) && writeAt(file, to, atFrom));
        }
        const QByteArray after = digestOf(file);
        QVERIFY(!after.isEmpty());
        QVERIFY(after != before);
        QVERIFY(writeAt(file, to, atTo) && (from < 0 || writeAt(file, from, atFrom)));
        QCOMPARE(digestOf(file), before);
    }

    void readPiecesHeld_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("held");
        QTest::newRow("untouched") << "" << true;
        QTest::newRow("a byte of a piece read") << "read" << false;
        QTest::newRow("a byte of the long piece read") << "long" << false;
        QTest::newRow("a byte never read") << "unread" << true;
        QTest::newRow("two pieces read changed places") << "swap" << false;
        QTest::newRow("the same bytes under a new inode") << "inode" << true;
        QTest::newRow("a page shorter") << "shorter" << false;
        QTest::newRow("a byte longer") << "longer" << false;
    }
    // A file judged by the pieces a reader read (every other page, in no
    // order, and one piece longer than what is read at once): only a change
    // of what was read, or of the size, tells.
    void readPiecesHeld()
    {
        QFETCH(QString, change);
        QFETCH(bool, held);
        constexpr qint64 Page = 4 * KiB;
        constexpr qint64 Size = 20 * MiB;
        constexpr qint64 LongAt = 12 * MiB;
        constexpr qint64 LongLength = 300 * KiB;
        const QString file = path("pieces");
        const QByteArray bytes = noise(Size, 7);
        QVERIFY(writeFile(file, Size, {{0, bytes}}, false));

        std::vector<qint64> pages;
        for (qint64 at = 0; at < Size; at += 2 * Page) {
            if (at < LongAt || at >= LongAt + LongLength)
                pages.push_back(at);
        }
        std::shuffle(pages.begin(), pages.end(), std::mt19937(8));
        ReadPieces pieces;
        for (qint64 at : pages)
            pieces.add(at, bytes.constData() + at, Page);
        pieces.add(LongAt, bytes.constData() + LongAt, LongLength);
        DatabaseFileState state =
            DatabaseFileState::of(file, {DatabaseFileState::Bytes::None, DatabaseFileState::Bytes::All,
                                         DatabaseFileState::Bytes::All});
        state.setFileRead(Size, pieces);

        auto flip = [&](qint64 at) { return writeAt(file, at, QByteArray(1, char(bytes.at(int(at)) ^ 1))); };
        if (change == QLatin1String("read")) {
            QVERIFY(flip(10 * MiB + 5));
        } else if (change == QLatin1String("long")) {
            QVERIFY(flip(LongAt + LongLength - 1));
        } else if (change == QLatin1String("unread")) {
            QVERIFY(flip(Page + 5));
        } else if (change == QLatin1String("swap")) {
            QVERIFY(writeAt(file, 2 * Page, bytes.mid(int(16 * MiB), int(Page))) &&
                    writeAt(file, 16 * MiB, bytes.mid(int(2 * Page), int(Page))));
        } else if (change == QLatin1String("inode")) {
            QVERIFY(writeFile(path("delivered"), Size, {{0, bytes}}, false));
            QVERIFY(::rename(QFile::encodeName(path("delivered")).constData(),
                             QFile::encodeName(file).constData()) == 0);
        } else if (change == QLatin1String("shorter")) {
            QVERIFY(::truncate(QFile::encodeName(file).constData(), off_t(Size - Page)) == 0);
        } else if (change == QLatin1String("longer")) {
            QVERIFY(writeAt(file, Size, QByteArray(1, '\0')));
        }
        QCOMPARE(state.isHeldAt(file), held);
    }
};

RVZ_TEST_MAIN(TestPlainFiles)
#include "tst_plainfiles.moc"
