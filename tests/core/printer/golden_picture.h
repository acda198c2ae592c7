#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

// Compares a drawn ticket with its golden picture (tests/core/printer/data/<name>.png).
// ZERBANO_UPDATE_GOLDEN=1 writes the picture instead. A few differing dots are allowed for
// the text renderer's anti-aliasing.
inline void expectGolden(const QImage &image, const QString &name) {
    const QString path = QStringLiteral(PRINTER_TESTDATA) + QLatin1Char('/') + name + QStringLiteral(".png");
    if (qEnvironmentVariableIntValue("ZERBANO_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(image.save(path));
        return;
    }
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing golden picture " << path.toStdString();
    ASSERT_EQ(golden.size(), image.size()) << name.toStdString();
    qint64 differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differing += (qGray(golden.pixel(x, y)) < 128) != (qGray(image.pixel(x, y)) < 128);
    EXPECT_LE(differing, qint64(image.width()) * image.height() / 200) << name.toStdString();
}
