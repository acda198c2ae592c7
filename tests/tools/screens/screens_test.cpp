#include "core/theme/app_theme.h"
#include "tools/screens/all_screens.h"
#include "tools/screens/render/screen_renderer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The registry drawn in shards (a region and every kParts-th entry of it), so the shards go side
// by side; each still draws a long run of entries in one application, one after another.
constexpr int kParts = 4;

struct Shard {
    const char *region;
    int part;
};

void PrintTo(const Shard &shard, std::ostream *out) {
    *out << shard.region << " part " << shard.part + 1 << " of " << kParts;
}

class EveryScreen : public testing::TestWithParam<Shard> {};

TEST_P(EveryScreen, IsDrawnAtEverySizeWithoutWarnings) {
    const QString region = QString::fromLatin1(GetParam().region);
    AppTheme::apply(*qApp);
    screens::Registry registry;
    registerAllScreens(registry);
    ASSERT_FALSE(registry.entries().empty());
    for (const char *name : {"shell.owner", "notFound", "widgets.gallery1", "widgets.gallery2"})
        EXPECT_NE(registry.find(QString::fromLatin1(name)), nullptr) << name;
    std::vector<const screens::Entry *> mine;
    for (size_t i = GetParam().part; i < registry.entries().size(); i += kParts) mine.push_back(&registry.entries()[i]);
    QStringList names;
    for (const screens::Entry *entry : mine) names << entry->name;

    QTemporaryDir out;
    screens::RenderOptions options;
    options.outDir = out.path();
    options.regions = {region};
    options.onlyNames = names;
    const screens::RenderResult result = screens::renderAll(registry, options);
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(QLatin1Char('\n')).toStdString();
    // The layout check (tools/screens/render/layout_check.h): fix the screen the line names, or
    // for a breach a Part fixes by size add it with its reason to the exceptions there.
    EXPECT_TRUE(result.breaches.isEmpty()) << result.breaches.size() << " layout breaches:\n"
                                           << result.breaches.join(QLatin1Char('\n')).toStdString();

    for (const screens::Entry *entry : mine) {
        if (!entry->regions.isEmpty() && !entry->regions.contains(region)) continue;
        for (const QSize &size : entry->sizes.isEmpty() ? screens::standardSizes() : entry->sizes) {
            const QString file =
                QDir(out.path())
                    .filePath(QStringLiteral("%1/%2/%3.png").arg(region, screens::sizeName(size), entry->name));
            const QImage picture(file);
            ASSERT_FALSE(picture.isNull()) << file.toStdString();
            EXPECT_EQ(picture.size(), size) << file.toStdString();
        }
    }

    // An entry drawn alone looks as it does in the shard's run: no entry leaks its data or wiring
    // into a later one. The sample spreads over the shard and takes the counter and the menu,
    // which an emptied menu would change, from the shard that draws them.
    QStringList sample;
    for (qsizetype i = 0; i < names.size(); i += 29) sample << names[i];
    for (const char *name : {"cashier", "shell.owner", "shell.cashier", "menu"})
        if (names.contains(QString::fromLatin1(name)) && !sample.contains(QString::fromLatin1(name)))
            sample << QString::fromLatin1(name);
    QTemporaryDir alone;
    screens::RenderOptions aloneOptions;
    aloneOptions.outDir = alone.path();
    aloneOptions.regions = {region};
    aloneOptions.onlyNames = sample;
    const screens::RenderResult drawnAlone = screens::renderAll(registry, aloneOptions);
    ASSERT_FALSE(drawnAlone.written.isEmpty());
    for (const QString &file : drawnAlone.written) {
        const QString relative = QDir(alone.path()).relativeFilePath(file);
        const QImage single(file);
        const QImage inRun(QDir(out.path()).filePath(relative));
        EXPECT_TRUE(single == inRun) << relative.toStdString() << " differs drawn alone and in the shard's run";
    }
    qApp->setStyleSheet(QString());
}

INSTANTIATE_TEST_SUITE_P(Shards, EveryScreen,
                         testing::Values(Shard{"IN", 0}, Shard{"IN", 1}, Shard{"IN", 2}, Shard{"IN", 3}, Shard{"AE", 0},
                                         Shard{"AE", 1}, Shard{"AE", 2}, Shard{"AE", 3}),
                         [](const testing::TestParamInfo<Shard> &info) {
                             return std::string(info.param.region) + "_" + std::to_string(info.param.part + 1);
                         });

}  // namespace

namespace {

TEST(Screens, AQtWarningOrAPictureNotWrittenFailsTheEntry) {
    screens::Registry registry;
    screens::Entry noisy;
    noisy.name = QStringLiteral("noisy");
    noisy.sizes = {QSize(400, 300)};
    noisy.build = [](screens::Context &) {
        qWarning("QLayout: a widget added twice");
        return new QWidget;
    };
    registry.add(noisy);
    screens::Entry empty;
    empty.name = QStringLiteral("empty");
    empty.sizes = {QSize(0, 0)};
    empty.build = [](screens::Context &) { return new QWidget; };
    registry.add(empty);
    EXPECT_THROW(registry.add(empty), std::logic_error);  // one name, one entry

    QTemporaryDir out;
    screens::RenderOptions options;
    options.outDir = out.path();
    options.regions = {QStringLiteral("IN")};
    const screens::RenderResult result = screens::renderAll(registry, options);
    ASSERT_EQ(result.failures.size(), 2) << result.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(result.failures[0].contains(QStringLiteral("noisy.png: Qt warning: QLayout")));
    EXPECT_TRUE(result.failures[1].contains(QStringLiteral("empty.png")));
}

}  // namespace
