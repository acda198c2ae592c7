/*
 * Picks the program's form from the arguments first and the environment text second, and keeps the
 * form of this run in one process-wide variable.
 */
#include "core/router/app_form.h"

namespace {
AppForm g_form = AppForm::desktop;
}

// The first "--form" with a value decides, even against the environment; a "--form" that ends the
// list is passed over.
AppForm appFormFrom(const QStringList &arguments, const QString &env) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--form") && i + 1 < arguments.size())
            return arguments[i + 1] == QLatin1String("mobile") ? AppForm::mobile : AppForm::desktop;
        if (a.startsWith(QLatin1String("--form=")))
            return a.mid(7) == QLatin1String("mobile") ? AppForm::mobile : AppForm::desktop;
    }
    return env == QLatin1String("mobile") ? AppForm::mobile : AppForm::desktop;
}

AppForm appForm() {
    return g_form;
}

void setAppForm(AppForm form) {
    g_form = form;
}
