/*
 * Turns cloud entries and the session into the plain values and busy texts shown for businesses.
 */
#include "features/businesses/business_info.h"

namespace features::businesses {

BusinessInfo businessInfoOf(const BusinessEntry &entry) {
    // Only a truly empty name is replaced; one made of spaces stays as it is.
    return {entry.id, entry.name.isEmpty() ? QStringLiteral("Restaurant") : entry.name};
}

std::vector<BusinessInfo> businessInfosOf(const std::vector<BusinessEntry> &entries) {
    std::vector<BusinessInfo> infos;
    infos.reserve(entries.size());
    for (const BusinessEntry &entry : entries) infos.push_back(businessInfoOf(entry));
    return infos;
}

QString activeBusinessIdOf(const std::optional<AuthSession> &session) {
    // An id of nothing but spaces trims to "", the same answer as no session.
    return session ? session->activeBusinessId.trimmed() : QString();
}

QString switchingText(const QString &name) {
    return QStringLiteral("Switching to %1…").arg(name);
}

QString creatingText(const QString &name) {
    return QStringLiteral("Creating %1…").arg(name);
}

}  // namespace features::businesses
