#pragma once

#include <QString>
#include <QStringList>

// The one program runs in two forms: the billing desktop (till), or the phone and tablet paths.
enum class AppForm { desktop, mobile };

// "--form mobile" or "--form=mobile" among the arguments, else ZERBANO_FORM=mobile in `env`;
// anything else is the desktop form.
AppForm appFormFrom(const QStringList &arguments, const QString &env);
// The form of this run (set once at start; the desktop form until then).
AppForm appForm();
void setAppForm(AppForm form);
