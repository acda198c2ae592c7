// Shared controls under the application's style sheet: building and painting a screenful of
// them, and switching the admin shell's pages.
#include "core/router/navigator.h"
#include "core/router/route_table.h"
#include "core/router/screen_builders.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/price_text.h"
#include "core/widgets/stepper.h"
#include "core/widgets/text_style.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// 300 controls of six kinds, in a flow, built, laid out and painted into an image.
void BM_BuildAndPaint300Controls(benchmark::State &state) {
    // Allocated once, outside the loop, so the timing covers the controls and not the 1366 by 2304
    // image.
    QImage target(1366, 768 * 3, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QWidget page;
        auto *flow = new FlowLayout(&page, 8, 8);
        // Fifty rounds of six controls make the 300; the index varies the texts, counts and
        // prices.
        for (int i = 0; i < 50; ++i) {
            flow->addWidget(new AppButton(QStringLiteral("Send KOT %1").arg(i)));
            flow->addWidget(AppButton::outlined(QStringLiteral("Hold")));
            flow->addWidget(new Chip(QStringLiteral("Starters"), i));
            flow->addWidget(new Pill(QStringLiteral("Paid")));
            flow->addWidget(new PriceText(1234.5 + i, AppTypography::priceSmall()));
            auto *card = new AppCard;
            card->layout()->addWidget(styledLabel(QStringLiteral("Table %1").arg(i), AppTypography::headingSmall()));
            flow->addWidget(card);
        }
        page.resize(1366, 768 * 3);
        // The page is never shown, so its polishing, which applies the style sheet, is requested
        // here before it is painted.
        page.ensurePolished();
        page.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_BuildAndPaint300Controls)->Unit(benchmark::kMillisecond);

// Choosing another shell item: the page is replaced inside the kept shell, then painted.
void BM_ShellPageSwitch(benchmark::State &state) {
    FixtureRestaurant restaurant(QStringLiteral("IN"));
    // Gives each shell path a plain page of 20 buttons, so the switch is measured without any real
    // screen's work. The label is copied into the builder, which runs later, when the path is
    // opened.
    for (const ShellItem &item : shellItems())
        registerScreen(item.path, [label = item.label](const Location &) {
            auto *page = new QWidget;
            auto *flow = new FlowLayout(page);
            for (int i = 0; i < 20; ++i) flow->addWidget(new AppButton(label + QString::number(i)));
            return page;
        });
    // With animations on, a render straight after go() could catch a transition instead of the
    // finished page.
    Navigator::setAnimationsEnabled(false);
    Navigator navigator(restaurant.container(), AppForm::desktop);
    navigator.resize(1366, 768);
    navigator.show();
    // Opens the first page before timing starts, so building the shell is not counted.
    navigator.go(QStringLiteral("/dashboard"));
    QImage target(1366, 768, QImage::Format_ARGB32_Premultiplied);
    // Starts with the menu because the dashboard is already open. The cycle of three then never
    // asks for the page on show, so each pass is a real switch.
    const QString paths[] = {QStringLiteral("/menu"), QStringLiteral("/reports"), QStringLiteral("/dashboard")};
    int i = 0;
    for (auto _ : state) {
        navigator.go(paths[i++ % 3]);
        navigator.render(&target);
        // Widgets released with deleteLater go only when this event is delivered, and no event
        // loop runs here; without it, replaced pages could pile up from pass to pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_ShellPageSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

// The platform is chosen before QApplication reads it, and the theme applied before any control is
// built, so that they are all measured styled.
int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
