/*
 * Splits a request's head into its request line and fields and answers lookups on them. Malformed
 * input is reported through wellFormed alone: parse() keeps whatever it could read, so a caller
 * has to check that flag itself.
 */
#include "cloud/server/http_head.h"

namespace cloud::server {

HttpHead HttpHead::parse(const QByteArray &head) {
    HttpHead parsed;
    // The head must not end in a line break: the empty last line would count as a malformed field.
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return parsed;
    const QList<QByteArray> request = lines.front().trimmed().split(' ');
    parsed.method = request.value(0);
    parsed.target = request.value(1);
    parsed.version = request.value(2);
    // Two spaces in a row make an empty fourth part, so such a line fails too.
    parsed.wellFormed = request.size() == 3;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        const QByteArray name = colon < 0 ? QByteArray() : lines[i].left(colon);
        // A field folded onto the next line, or a name with spaces in it, is no field.
        if (name.isEmpty() || name != name.trimmed() || name.contains(' ') || name.contains('\t')) {
            parsed.wellFormed = false;
            continue;
        }
        parsed.fields.append({name.toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    return parsed;
}

QByteArray HttpHead::value(const QByteArray &lowerName) const {
    for (const auto &[name, value] : fields)
        if (name == lowerName) return value;
    return {};
}

bool HttpHead::hasToken(const QByteArray &lowerName, const QByteArray &lowerToken) const {
    // Repeated fields are searched as one list, unlike value(), which stops at the first.
    for (const auto &[name, value] : fields) {
        if (name != lowerName) continue;
        for (const QByteArray &part : value.split(','))
            if (part.trimmed().toLower() == lowerToken) return true;
    }
    return false;
}

bool HttpHead::asksForWebSocket() const {
    return method == "GET" && hasToken("upgrade", "websocket");
}

}  // namespace cloud::server
