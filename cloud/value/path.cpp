/*
 * Checks slash-separated paths and takes them apart. split() does the validation, and
 * checkDocument() and checkCollection() add the parity test and return the trimmed form. The
 * helpers below them check nothing and count slashes as they stand, so they need that trimmed
 * form: a leading slash would shift the result of rootDocumentOf().
 */
#include "cloud/value/path.h"

#include "cloud/value/document_limits.h"
#include "cloud/value/error.h"
#include "cloud/value/value.h"

#include <QRandomGenerator>

namespace cloud::paths {

// Slashes at both ends are dropped first, so "/restaurants/x/" gives two segments, while
// "restaurants//x" fails on the empty one in the middle.
QStringList split(const QString &path) {
    QString p = path;
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    while (p.endsWith(QLatin1Char('/'))) p.chop(1);
    if (p.isEmpty()) throw Error(ErrorCode::InvalidArgument, QStringLiteral("empty path"));
    const QStringList segs = p.split(QLatin1Char('/'));
    // The bounds on the whole path come first, so the loop over segments works on a limited input.
    if (segs.size() > limits::kMaxPathSegments)
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("a path of more than %1 segments").arg(limits::kMaxPathSegments));
    if (limits::utf8Size(p) > limits::kMaxPathBytes)
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("a path longer than %1 bytes").arg(limits::kMaxPathBytes));
    for (const auto &s : segs) {
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
            throw Error(ErrorCode::InvalidArgument, QStringLiteral("bad path \"%1\"").arg(path.left(200)));
        // Ids are kept as text by the stores, which take neither a NUL nor an endless id.
        if (s.contains(QChar(0)) || limits::utf8Size(s) > limits::kMaxIdBytes)
            throw Error(ErrorCode::InvalidArgument,
                        QStringLiteral("an id holds a NUL or is longer than %1 bytes").arg(limits::kMaxIdBytes));
    }
    return segs;
}

// Collections and documents alternate from the top, so "restaurants/x" has 2 segments and names a
// document, "restaurants/x/bills" has 3 and does not.
QString checkDocument(const QString &path) {
    const QStringList segs = split(path);
    if (segs.size() % 2 != 0)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("\"%1\" is not a document path").arg(path));
    return segs.join(QLatin1Char('/'));
}

QString checkCollection(const QString &path) {
    const QStringList segs = split(path);
    if (segs.size() % 2 != 1)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("\"%1\" is not a collection path").arg(path));
    return segs.join(QLatin1Char('/'));
}

// A path of one segment has no parent and gives an empty string, which join() accepts as "no
// parent".
QString parentOf(const QString &path) {
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : path.left(i);
}

QString lastSegment(const QString &path) {
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

// Cuts at the second slash: in "restaurants/x/bills/y" the slashes are at 11 and 13, so the first
// 13 characters remain. With one slash the path is already the root document.
QString rootDocumentOf(const QString &path) {
    const qsizetype first = path.indexOf(QLatin1Char('/'));
    if (first < 0) return QString();
    const qsizetype second = path.indexOf(QLatin1Char('/'), first + 1);
    return second < 0 ? path : path.left(second);
}

QString join(const QString &parent, const QString &child) {
    return parent.isEmpty() ? child : parent + QLatin1Char('/') + child;
}

// "a/b" comes before "a-b" because segment "a" is a prefix of "a-b", though "-" sorts below "/" as
// a character. A path that is a prefix of another comes first.
int compareDocumentPaths(const QString &a, const QString &b) {
    // Segment by segment is the same as whole texts in which "/" sorts below everything.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar x = a[i], y = b[i];
        if (x == y) continue;
        if (x == QLatin1Char('/')) return -1;
        if (y == QLatin1Char('/')) return 1;
        // One unit is enough, since compareTexts() decides on the first differing unit too.
        return compareTexts(QStringView(&x, 1), QStringView(&y, 1));
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// bounded(62) yields 0 to 61, leaving out the array's closing NUL; the 62 must follow the
// alphabet's length. Nothing here checks whether an id is already taken.
QString autoId() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(20);
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < 20; ++i) id.append(QLatin1Char(alphabet[rng->bounded(62)]));
    return id;
}

}  // namespace cloud::paths
