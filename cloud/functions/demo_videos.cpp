/*
 * Lets a superadmin write or erase one screen's entry in a single shared document. Both calls
 * check the caller first, then the key, and only then commit one merge write, so a refused request
 * stores nothing.
 */
#include "cloud/functions/demo_videos.h"

#include "cloud/auth/server_docs.h"
#include "cloud/functions/caller_scope.h"
#include "cloud/value/field_value.h"

#include <QRegularExpression>
#include <QUrl>

namespace cloud::functions {

namespace {

void requireSuperadmin(const Caller &caller) {
    requireSignedIn(caller);
    const QVariant claim = caller.claims.value(QStringLiteral("superadmin"));
    // The claim has to be a real boolean: toBool alone would also accept the text "true" or the
    // number 1.
    if (!(claim.typeId() == QMetaType::Bool && claim.toBool()))
        throw Error(ErrorCode::PermissionDenied, QStringLiteral("only the maker may change the demo videos"));
}

// A screen key usable as a field name ("menu", "day_close").
QString keyOf(const QVariant &data) {
    // A missing key reads as an empty text, which the minimum of one character refuses.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    const QString key = data.toMap().value(QStringLiteral("key")).toString();
    if (!shape.match(key).hasMatch()) throw Error(ErrorCode::InvalidArgument, QStringLiteral("bad demo video key"));
    return key;
}

}  // namespace

QVariant DemoVideos::set(const Caller &caller, const QVariant &data) {
    requireSuperadmin(caller);
    const QString key = keyOf(data);
    const QString url = data.toMap().value(QStringLiteral("url")).toString().trimmed();
    const QString scheme = QUrl(url).scheme();
    if (url.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("the video link must be http or https"));
    const QString title = data.toMap().value(QStringLiteral("title")).toString();
    server_docs::commit(
        context_.engine,
        {server_docs::mergeWrite(
            kDocument, {{key, QVariantMap{{QStringLiteral("url"), url}, {QStringLiteral("title"), title}}}})});
    return QVariantMap{{QStringLiteral("success"), true}};
}

QVariant DemoVideos::remove(const Caller &caller, const QVariant &data) {
    requireSuperadmin(caller);
    const QString key = keyOf(data);
    // Merging a delete marker takes out just this key; the entries of the other screens stay as
    // they are.
    server_docs::commit(context_.engine, {server_docs::mergeWrite(kDocument, {{key, FieldValue::deleteField()}})});
    return QVariantMap{{QStringLiteral("success"), true}};
}

}  // namespace cloud::functions
