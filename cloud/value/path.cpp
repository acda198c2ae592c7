#include "cloud/value/path.h"

#include "cloud/value/error.h"

#include <QRandomGenerator>

#include <cstring>

namespace cloud::paths {

QStringList split(const QString &path) {
    QString p = path;
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    while (p.endsWith(QLatin1Char('/'))) p.chop(1);
    if (p.isEmpty()) throw Error(ErrorCode::InvalidArgument, QStringLiteral("empty path"));
    const QStringList segs = p.split(QLatin1Char('/'));
    for (const auto &s : segs) {
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
            throw Error(ErrorCode::InvalidArgument, QStringLiteral("bad path \"%1\"").arg(path));
    }
    return segs;
}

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

QString parentOf(const QString &path) {
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : path.left(i);
}

QString lastSegment(const QString &path) {
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString join(const QString &parent, const QString &child) {
    return parent.isEmpty() ? child : parent + QLatin1Char('/') + child;
}

int compareDocumentPaths(const QString &a, const QString &b) {
    const QStringList sa = a.split(QLatin1Char('/')), sb = b.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < std::min(sa.size(), sb.size()); ++i) {
        const QByteArray x = sa[i].toUtf8(), y = sb[i].toUtf8();
        const int c = std::memcmp(x.constData(), y.constData(), static_cast<size_t>(std::min(x.size(), y.size())));
        if (c != 0) return c < 0 ? -1 : 1;
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    }
    return sa.size() == sb.size() ? 0 : (sa.size() < sb.size() ? -1 : 1);
}

QString autoId() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(20);
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < 20; ++i) id.append(QLatin1Char(alphabet[rng->bounded(62)]));
    return id;
}

}  // namespace cloud::paths
