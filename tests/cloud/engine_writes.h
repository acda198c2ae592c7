#pragma once

// What tests write to an engine as the server does: its own caller and whole-document sets.

#include "cloud/engine/engine.h"

#include <QString>
#include <QVariantMap>

namespace cloud_testing {

// The server's own caller, past every access rule.
inline const cloud::Caller kServer{QString(), {}, true};

// A write that sets the whole document at `path`.
inline cloud::Write setDoc(const QString &path, const QVariantMap &data, cloud::Precondition pre = {}) {
    return cloud::Write{cloud::Write::Kind::Set, path, data, false, pre};
}

}  // namespace cloud_testing
