#pragma once

#include "cloud/functions/function_context.h"

namespace cloud::functions {

// The maker's help videos, one per screen key, for every restaurant at once: kept in the
// document "app_config/demo_videos" as {"<key>": {"url", "title"}}, which every signed-in
// device may read.
class DemoVideos {
public:
    static inline const QString kDocument = QStringLiteral("app_config/demo_videos");

    explicit DemoVideos(FunctionContext context) : context_(context) {}

    // {"key", "url" (http or https), "title"} -> {"success": true}; superadmins only.
    QVariant set(const Caller &caller, const QVariant &data);
    // {"key"} -> {"success": true}, also when the key had no video; superadmins only.
    QVariant remove(const Caller &caller, const QVariant &data);

private:
    FunctionContext context_;
};

}  // namespace cloud::functions
