#include "app/main_window.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zerbano POS"));
    QApplication::setApplicationVersion(QStringLiteral("2.5.38"));
    MainWindow window;
    window.show();

    // Headless runs: keep a picture of the window so a person can see it.
    const QString shot = qEnvironmentVariable("ZERBANO_SCREENSHOT");
    QTimer shooter;
    if (!shot.isEmpty()) {
        QObject::connect(&shooter, &QTimer::timeout, &window, [&window, shot] { window.grab().save(shot); });
        shooter.start(3000);
        QTimer::singleShot(1000, &window, [&window, shot] { window.grab().save(shot); });
    }
    return app.exec();
}
