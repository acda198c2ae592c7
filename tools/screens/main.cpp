// zerbano-screens: draws every registered screen with the fixture restaurant, for India and the
// UAE, at desktop, tablet and phone sizes, into <out>/<IN|AE>/<size>/<name>.png.
//
//   zerbano-screens <out> [--only <name>[,<name>...]] [--region IN|AE] [--size 1366x768]
//
// Layout breaches go to stderr as "layout: ..." lines; with ZERBANO_SCREENS_EXCUSED set, those
// on the exceptions list too, as "layout (excused): ...".
#include "core/theme/app_theme.h"
#include "tools/screens/all_screens.h"
#include "tools/screens/render/screen_renderer.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>

int main(int argc, char *argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppTheme::isUae = true;
    AppTheme::apply(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    screens::RenderOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--only")) {
            options.onlyNames = next.split(QLatin1Char(','), Qt::SkipEmptyParts);
            ++i;
        } else if (a == QLatin1String("--region")) {
            options.regions = {next};
            ++i;
        } else if (a == QLatin1String("--size")) {
            const QStringList wh = next.split(QLatin1Char('x'));
            if (wh.size() == 2) options.sizes = {QSize(wh[0].toInt(), wh[1].toInt())};
            ++i;
        } else if (a == QLatin1String("--list")) {
            screens::Registry registry;
            registerAllScreens(registry);
            for (const screens::Entry &e : registry.entries()) out << e.name << '\n';
            return 0;
        } else if (a.startsWith(QLatin1String("-"))) {
            // --help or an option misspelt: never a folder to write into.
            options.outDir.clear();
            break;
        } else {
            options.outDir = a;
        }
    }
    if (options.outDir.isEmpty()) {
        err << "usage: zerbano-screens <out> [--only <names>] [--region IN|AE] [--size WxH] | --list\n";
        return 2;
    }
    screens::Registry registry;
    registerAllScreens(registry);
    const screens::RenderResult result = screens::renderAll(registry, options);
    for (const QString &f : result.failures) err << f << '\n';
    for (const QString &b : result.breaches) err << "layout: " << b << '\n';
    if (qEnvironmentVariableIsSet("ZERBANO_SCREENS_EXCUSED"))
        for (const QString &b : result.excused) err << "layout (excused): " << b << '\n';
    out << result.written.size() << " pictures written to " << options.outDir << '\n';
    return result.failures.isEmpty() ? 0 : 1;
}
