/*
 * Fits names to a byte limit. shortened measures a head with bytes and, when it is too long, cut
 * keeps the longest grapheme-aligned start within room minus 9 bytes, and tagOf appends "~" and
 * the first eight hex digits of the SHA-1 of the whole head. shortenedAgain recognises such a
 * suffix with hasTag and cuts only the text before it, reusing the tag. fitted and fittedPath
 * derive the room from NameMax, the reserve and the tail's bytes.
 */
#include "platform/FileNameFit.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTextBoundaryFinder>

namespace FileNameFit {

namespace {

// "~" and eight hex digits.
constexpr int TagLength = 9;

QString tagOf(const QString& head)
{
    // Hex output is lower case, which is why hasTag accepts only 0-9 and a-f.
    return QLatin1Char('~') +
           QString::fromLatin1(
               QCryptographicHash::hash(head.toUtf8(), QCryptographicHash::Sha1).toHex().left(TagLength - 1));
}

// The longest start of text, ending at a character boundary, in at most room bytes.
QString cut(const QString& text, int room)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    // Stops at the first boundary whose prefix no longer fits, since longer prefixes only take
    // more bytes. toNextBoundary returns -1 at the end of the text.
    for (int at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
        if (bytes(text.left(at)) > room)
            break;
        end = at;
    }
    return text.left(end);
}

bool hasTag(const QString& head)
{
    // The tag must follow at least one character, so the head needs more than 9 characters.
    if (head.size() <= TagLength || head.at(head.size() - TagLength) != QLatin1Char('~'))
        return false;
    for (int i = head.size() - TagLength + 1; i < head.size(); ++i) {
        const QChar c = head.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

} // namespace

int bytes(const QString& name)
{
    return QFile::encodeName(name).size();
}

QString shortened(const QString& head, int room)
{
    // With room at most 9 there is no byte left for text before the tag.
    if (bytes(head) <= room || room <= TagLength)
        return head;
    return cut(head, room - TagLength) + tagOf(head);
}

QString shortenedAgain(const QString& head, int room)
{
    if (bytes(head) <= room || room <= TagLength || !hasTag(head))
        return shortened(head, room);
    // The reused tag is the digest of the original head, so the result matches what shortened
    // gives for that head.
    const QString tag = head.right(TagLength);
    return cut(head.left(head.size() - TagLength), room - TagLength) + tag;
}

QString fitted(const QString& head, const QString& tail, int reserve)
{
    // For example, a tail of ".bak" (4 bytes) with a reserve of 8 leaves 243 bytes for the head.
    return shortened(head, NameMax - reserve - bytes(tail)) + tail;
}

QString fittedPath(const QString& pathHead, const QString& tail, int reserve)
{
    // Without a slash, lastIndexOf gives -1 and left(0) is empty, so the whole pathHead is fitted
    // as a name.
    const int slash = pathHead.lastIndexOf(QLatin1Char('/'));
    return pathHead.left(slash + 1) + fitted(pathHead.mid(slash + 1), tail, reserve);
}

} // namespace FileNameFit
