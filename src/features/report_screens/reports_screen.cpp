/*
 * Builds the reports screen: a title bar with exports, period chips, a shift bar, and the report
 * sections, chosen from a sidebar on wide windows or a chip strip on narrow ones. The data lives
 * in providers: a tap writes a provider or selected_, the watcher then runs refresh(), and
 * refresh() brings the chips, the navigation and the shown page into line. A section's page is
 * made the first time it is shown and kept; its cards are rebuilt only when the inputs recorded in
 * builtFrom differ, while the bill list is one lasting view that is updated in place. Printing,
 * sharing and exporting run as coroutines bound to this widget, and their failures end in a log
 * line and a snack bar.
 */
#include "features/report_screens/reports_screen.h"

#include "features/help/demo_help_button.h"
#include "core/pdf/category_pdf.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/result.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/device_clock_warning.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/order/order_edit_log.h"
#include "features/delivery/delivery_providers.h"
#include "features/dashboard/bill_view_sheet.h"
#include "features/local_data/bill_freshness_line.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/report_screens/bill_history_list_model.h"
#include "features/report_screens/bill_history_view.h"
#include "features/report_screens/credit_book_view.h"
#include "features/report_screens/business_day_card.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/online_partners_view.h"
#include "features/report_screens/order_audit_view.h"
#include "features/report_screens/report_exports.h"
#include "features/report_screens/report_screens_log.h"
#include "features/report_screens/report_sections.h"
#include "features/report_screens/report_widgets.h"
#include "features/report_screens/delivery_view.h"
#include "features/report_screens/purchases_view.h"
#include "features/report_screens/reports_screen_model.h"
#include "features/report_screens/section_documents.h"
#include "features/report_screens/shift_bar.h"
#include "features/report_screens/statement_views.h"
#include "features/report_screens/void_staff_views.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"

#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace features::report_screens {

namespace rp = features::reports;

namespace {

// Used both to draw the glyphs and as the buttons' icon size, so the pixmaps are shown at the size
// they were drawn for.
constexpr int kNavGlyph = 18;

// A navigation entry's glyph: in the plain label's colour, and in the accent while its entry is
// the one shown.
QIcon navIcon(Icon::Name glyph) {
    // Drawn once per glyph and theme: a new screen draws some thirty of them.
    static QHash<QString, QIcon> drawn;
    // The colours and the pixel ratio are part of the key, so a theme change or a screen of
    // another density gets a freshly drawn icon instead of a stale one. The same glyph at ratio 1
    // and at ratio 2 therefore makes two entries.
    const QString key = QString::number(int(glyph)) + QLatin1Char('/') + AppColors::textSecondary().name(QColor::HexArgb) +
                        AppColors::neonGreen().name(QColor::HexArgb) + AppColors::textMuted().name(QColor::HexArgb) +
                        QLatin1Char('/') + QString::number(qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    auto it = drawn.constFind(key);
    if (it != drawn.constEnd()) return *it;
    QIcon icon = Icon::icon(glyph, AppColors::textSecondary(), kNavGlyph);
    // Qt takes the On pixmaps for a checked button, so setChecked() alone recolours the glyph.
    // Both densities are added because one pixmap would be scaled, and blurred, on the other kind
    // of screen.
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(Icon::pixmap(glyph, AppColors::neonGreen(), kNavGlyph, ratio), QIcon::Normal, QIcon::On);
    drawn.insert(key, icon);
    return icon;
}

}  // namespace

// The order matters: build() makes the widgets refresh() writes to, and watcher_ must be assigned
// before rebuild() because refresh() reads through it. The navigation entries are not made yet,
// since placeNavigation() waits for the first resize.
ReportsScreen::ReportsScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), container_(container) {
    setObjectName(names::kReports);
    setProperty("page", true);
    build();
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container_);
    watcher_->rebuild();
}

// Makes the fixed frame only. The navigation entries come from buildSidebar() or buildChips(), and
// the section pages from pageOf() as they are needed.
void ReportsScreen::build() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 10, 12, 6);
    bar->addWidget(styledLabel(QStringLiteral("Reports & Analytics"), AppTypography::headingMedium()), 1);
    bar->addWidget(new help::DemoHelpButton(QStringLiteral("reports"), container_));
    auto *csv = new IconButton(Icon::tableChart, QStringLiteral("Export Excel (CSV)"), [this] { exportCsv(); });
    csv->setObjectName(names::kExportCsv);
    bar->addWidget(csv);
    auto *pdf = new IconButton(Icon::share, QStringLiteral("Download PDF"), [this] { exportPdf(); });
    pdf->setObjectName(names::kExportPdf);
    bar->addWidget(pdf);
    column->addLayout(bar);

    // Made in place: a chip row polishes its chips as they come, and moving them into the
    // screen afterwards would polish them all again.
    periods_ = new ChipRow(this);
    periods_->setFixedHeight(44);
    periods_->setContentsMargins(12, 0, 12, 0);
    // Chips are added in the order of allPeriods(), and onPeriodChip() and refresh() use the
    // chip's index as an index into that list. Adding a chip of another kind in between would
    // shift every later period.
    for (ReportPeriod period : allPeriods()) {
        Chip *chip = periods_->addChip(periodLabel(period, std::nullopt));
        chip->setObjectName(names::period(periodKey(period)));
        if (period == ReportPeriod::custom) {
            chip->setIcon(navIcon(Icon::calendar));
            chip->setIconSize(QSize(16, 16));
        }
    }
    connect(periods_, &ChipRow::selected, this, [this](int index) { onPeriodChip(index); });
    auto *periodRow = new QHBoxLayout;
    periodRow->setContentsMargins(12, 0, 12, 4);
    periodRow->addWidget(periods_);
    column->addLayout(periodRow);

    column->addWidget(new ShiftBar(container_, this));

    // An empty strip that holds the place in the layout; buildChips() swaps it for a filled one
    // when the narrow layout is first needed.
    navChips_ = new ChipRow;
    navChips_->setObjectName(names::kChips);
    navChips_->setFixedHeight(40);
    connect(navChips_, &ChipRow::selected, this, [this](int index) {
        // The sections depend on the settings, so the list is worked out again at the tap, and the
        // index is checked against it in case it has become shorter.
        const auto sections = catsFor(counterBillingOn(*container_.read(settingsProvider)),
                                      onlineRuleHolds(*container_.read(settingsProvider)));
        if (index >= 0 && size_t(index) < sections.size()) selectSection(sections[size_t(index)].key);
    });
    // The strip sits exactly one layout below the screen's column. buildChips() searches only at
    // that depth, so wrapping this row in another layout would stop it from finding the strip to
    // replace.
    auto *chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(12, 0, 12, 4);
    chipRow->addWidget(navChips_);
    column->addLayout(chipRow);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    sidebar_ = new QScrollArea;
    sidebar_->setObjectName(names::kSidebar);
    sidebar_->setFixedWidth(192);
    auto *sidebarScroll = static_cast<QScrollArea *>(sidebar_);
    sidebarScroll->setFrameShape(QFrame::NoFrame);
    sidebarScroll->setWidgetResizable(true);
    sidebarScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *items = new QWidget;
    sidebarItems_ = new QVBoxLayout(items);
    // The entries with their icons fill the 192 of the sidebar: narrow margins and padding.
    sidebarItems_->setContentsMargins(6, 8, 6, 8);
    sidebarItems_->setSpacing(4);
    sidebarScroll->setWidget(items);
    QColor tint = AppColors::neonGreen();
    tint.setAlphaF(0.1);
    // Set on the container, so that buttons added later by buildSidebar() take it too. The
    // unchecked border is transparent rather than absent: a checked entry then gains a visible
    // border without its text moving by a pixel.
    items->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 10px; border: 1px solid transparent;"
                                        " border-radius: 10px; background: transparent; color: %1; }"
                                        "QPushButton:checked { background: %2; border-color: %3; color: %3; font-weight: 700; }")
                             .arg(cssColor(AppColors::textSecondary()), cssColor(tint), cssColor(AppColors::neonGreen())));
    body->addWidget(sidebar_);
    auto *divider = dividerLine(nullptr, true);
    // placeLayout() finds the divider by this name, as no member keeps it.
    divider->setObjectName(QStringLiteral("reports.sidebarDivider"));
    body->addWidget(divider);

    stack_ = new QStackedWidget;
    // The pull wrapper goes into the layout in place of the stack. Each page has its own scroll
    // area, which pageOf() registers with watch() when it makes the page.
    pull_ = new PullToRefresh(stack_);
    pull_->setOnRefresh([this]() -> QCoro::Task<> {
        co_await widgets::bound(this, container_.notifier(features::local_data::billFreshnessProvider).refresh(false));
    });
    body->addWidget(pull_, 1);
    column->addLayout(body, 1);
    // Last, because it needs the sidebar, the strip and the divider, and findChild() sees the
    // divider only once adding the body to the column has made it a child of this screen.
    placeLayout();
}

void ReportsScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen comes back into view; the flag keeps the refresh
    // to the first of them.
    if (refreshStarted_) return;
    refreshStarted_ = true;
    // After the first frame: the other devices' bills, unless fetched in the last 5 minutes.
    QTimer::singleShot(0, this, [this] {
        // The screen may have been hidden again between the show event and this call. With the
        // screen as the timer's context, the call is dropped if the screen is destroyed first.
        if (isVisible()) container_.notifier(features::local_data::billFreshnessProvider).startRefreshIfStale();
    });
}

void ReportsScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Until the first resize the width is only Qt's default, and choosing by it could build a
    // navigation that is never shown. From here on placeNavigation() may build entries.
    placed_ = true;
    placeLayout();
}

// sidebarLayout_ is set first because placeNavigation() decides by it which form to build. The
// strip's visibility is set after that call, since the call may have put a new strip in navChips_.
void ReportsScreen::placeLayout() {
    sidebarLayout_ = width() >= kSidebarFromWidth;
    placeNavigation();
    sidebar_->setVisible(sidebarLayout_);
    if (auto *divider = findChild<QWidget *>(QStringLiteral("reports.sidebarDivider"))) divider->setVisible(sidebarLayout_);
    navChips_->setVisible(!sidebarLayout_);
}

void ReportsScreen::selectSection(const QString &key) {
    if (key == selected_) return;
    // Set before the rebuild, as refresh() reads it to choose the page. refresh() may still change
    // it when the key is no longer among the sections.
    selected_ = key;
    watcher_->rebuild();
}

void ReportsScreen::onPeriodChip(int index) {
    if (index < 0 || size_t(index) >= allPeriods().size()) return;
    const ReportPeriod period = allPeriods()[size_t(index)];
    // Every period chip ends the choice of a single shift, including the custom chip, where this
    // happens before the range picker opens.
    container_.notifier(rp::reportShiftProvider).setState(std::nullopt);
    // The period provider is left alone here; it becomes custom only once a range has been picked,
    // so the reports never run as custom on a tap alone.
    if (period == ReportPeriod::custom) {
        pickCustomRange();
        return;
    }
    container_.notifier(rp::reportPeriodProvider).setState(period);
}

void ReportsScreen::pickCustomRange() {
    widgets::start(this, reportsLog.tag(), [this]() -> QCoro::Task<> {
        // Read once, so the earliest selectable day and the upper limit given to the picker come
        // from the same moment even around midnight.
        const DateTime now = DateTime::now();
        const auto initial = container_.read(rp::reportCustomRangeProvider);
        const auto chosen = co_await widgets::bound(this, pickReportRange(this, customRangeFloor(now), now, initial));
        if (chosen) {
            // The range goes in before the period: whatever reacts to the period becoming custom
            // then finds the new range and not the previous one.
            container_.notifier(rp::reportCustomRangeProvider).setState(*chosen);
            container_.notifier(rp::reportPeriodProvider).setState(ReportPeriod::custom);
        }
        // A dismissed picker leaves the period as it was.
        watcher_->scheduleRebuild();
    });
}

// Builds only the form of navigation in use, and only when its entries are out of date. Each form
// remembers the signature it was built for, so resizing back and forth across the limit reuses
// both, while a settings change rebuilds the hidden one when it is next shown.
void ReportsScreen::placeNavigation() {
    if (!placed_) return;
    const auto sections = catsFor(counterBillingOn(*container_.read(settingsProvider)),
                                  onlineRuleHolds(*container_.read(settingsProvider)));
    if (sidebarLayout_ && sidebarFor_ != navSignature_) buildSidebar(sections);
    if (!sidebarLayout_ && chipsFor_ != navSignature_) buildChips(sections);
    markSelected(sections);
}

void ReportsScreen::buildSidebar(const std::vector<ReportSection> &sections) {
    sidebarFor_ = navSignature_;
    clearLayout(sidebarItems_);
    for (const auto &section : sections) {
        // A single & in a button's text marks a shortcut key and is not drawn, so "P&L" would read
        // "PL"; doubled to "P&&L" it shows as "P&L". The label is copied first because replace()
        // changes the string it is called on.
        auto *item = new QPushButton(QString(section.label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setObjectName(names::nav(section.key));
        item->setIcon(navIcon(section.icon));
        item->setIconSize(QSize(kNavGlyph, kNavGlyph));
        item->setCheckable(true);
        item->setCursor(Qt::PointingHandCursor);
        item->setMinimumHeight(44);
        item->setProperty("reportNav", true);
        // The handler keeps its own copy of the key, as `section` refers into the caller's vector,
        // which is gone by the time of a click.
        const QString key = section.key;
        connect(item, &QPushButton::clicked, this, [this, key] { selectSection(key); });
        sidebarItems_->addWidget(item);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its entries
    // over the sidebar.
    sidebarItems_->addStretch(1);
}

void ReportsScreen::buildChips(const std::vector<ReportSection> &sections) {
    chipsFor_ = navSignature_;
    // The chip strip is rebuilt whole: its chips have no other state.
    auto *replacement = new ChipRow;
    replacement->setObjectName(names::kChips);
    replacement->setFixedHeight(40);
    for (const auto &section : sections) {
        Chip *chip = replacement->addChip(section.label);
        chip->setObjectName(QStringLiteral("reports.chip.") + section.key);
        chip->setIcon(navIcon(section.icon));
        chip->setIconSize(QSize(kNavGlyph, kNavGlyph));
    }
    connect(replacement, &ChipRow::selected, this, [this](int index) {
        const auto now = catsFor(counterBillingOn(*container_.read(settingsProvider)),
                                 onlineRuleHolds(*container_.read(settingsProvider)));
        if (index >= 0 && size_t(index) < now.size()) selectSection(now[size_t(index)].key);
    });
    // Finds the row that holds the old strip by looking through the layouts directly inside the
    // parent's column, and puts the new strip in the same place, so the rows around it keep their
    // order.
    if (QLayout *holder = navChips_->parentWidget()->layout()) {
        for (int i = 0; i < holder->count(); ++i) {
            if (auto *inner = holder->itemAt(i)->layout(); inner && inner->indexOf(navChips_) >= 0) {
                static_cast<QBoxLayout *>(inner)->replaceWidget(navChips_, replacement);
                break;
            }
        }
    }
    // Deleted later, not at once: a tap on the old strip leads through selectSection() and a
    // rebuild to this method, so the strip's own signal may still be running.
    navChips_->deleteLater();
    // The member must point to the new strip before the lines below and markSelected() use it.
    navChips_ = replacement;
    navChips_->setVisible(!sidebarLayout_);
}

// Brings both forms of navigation into line with selected_. If no section has that key, the strip
// falls back to its first entry.
void ReportsScreen::markSelected(const std::vector<ReportSection> &sections) {
    int selectedIndex = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const bool on = sections[i].key == selected_;
        if (on) selectedIndex = int(i);
        // The lookup gives null while the sidebar has not been built, as on a narrow window.
        // setChecked() does not emit clicked, so marking an entry does not call selectSection()
        // again.
        if (auto *item = findChild<QPushButton *>(names::nav(sections[i].key))) item->setChecked(on);
    }
    navChips_->setSelectedIndex(selectedIndex);
}

// Returns the section's page, making it on first use. Pages stay in pages_ and in the stack, so
// going back to a section finds its scroll position and its cards still there.
ReportsScreen::Page &ReportsScreen::pageOf(const QString &key) {
    auto it = pages_.find(key);
    if (it != pages_.end()) return it->second;
    Page page;
    page.scroll = new QScrollArea;
    page.scroll->setObjectName(names::section(key));
    page.scroll->setFrameShape(QFrame::NoFrame);
    page.scroll->setWidgetResizable(true);
    page.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setProperty("page", true);
    // Placed before it is filled, and the warning and freshness lines made in it (their own
    // sheets would have their look worked out again when moved): each widget then takes on the
    // screen's style once, not again with every parent the page is moved into.
    page.scroll->setWidget(inner);
    stack_->addWidget(page.scroll);
    // Without this, pulling down on the new page would not start a refresh, as the wrapper knows
    // only the scroll areas it has been given.
    pull_->watch(page.scroll);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(10);
    column->addWidget(new DeviceClockWarning(inner));
    column->addWidget(new features::local_data::BillFreshnessLine(container_, inner));
    auto *header = new QHBoxLayout;
    // A long section name on a phone takes a second line.
    page.title = wrappedLabel(QString(), AppTypography::headingMedium());
    page.title->setObjectName(names::kSectionTitle);
    header->addWidget(page.title, 1);
    // The print and share buttons act on selected_ and not on this page's key. The two agree
    // because only the current page of the stack can be clicked.
    auto *print = new IconButton(Icon::print, QStringLiteral("Print report"), [this] { printSection(); });
    print->setObjectName(names::kPrint);
    header->addWidget(print);
    auto *share = new IconButton(Icon::share, QStringLiteral("Share PDF"), [this] { shareSection(); });
    share->setObjectName(names::kSharePdf);
    header->addWidget(share);
    page.print = print;
    page.share = share;
    column->addLayout(header);
    // The section's own cards go into this inner layout. fillSection() clears it alone, so the
    // header, the clock warning and the freshness line survive each redraw.
    page.body = new QVBoxLayout;
    page.body->setSpacing(10);
    column->addLayout(page.body);
    column->addStretch(1);
    return pages_.emplace(key, page).first->second;
}

// The watcher's callback, run at the start and again after a change. The order is fixed: the
// signature and selected_ are settled first, then the navigation is placed by them, then the page
// is filled and shown.
void ReportsScreen::refresh() {
    const ReportPeriod period = watcher_->watch(rp::reportPeriodProvider);
    watcher_->watch(rp::reportDataProvider);
    watcher_->watch(rp::counterReportProvider);
    watcher_->watch(rp::stockReportProvider);
    const auto &settings = watcher_->watch(settingsProvider);
    const bool counters = counterBillingOn(*settings);
    const bool online = onlineRuleHolds(*settings);
    const auto sections = catsFor(counters, online);
    // One text of the form "key=label;" for each section, so an entry that appears, disappears,
    // moves or is renamed changes it and makes placeNavigation() rebuild.
    QString signature;
    for (const auto &s : sections) signature += s.key + QLatin1Char('=') + s.label + QLatin1Char(';');
    navSignature_ = signature;
    // A settings change can take the selected section out of the list, so the key is settled here,
    // before the navigation and the page rely on it.
    selected_ = shownSectionKey(sections, selected_);

    // Period chips: the watched period highlighted, the custom chip with its range.
    const auto custom = container_.read(rp::reportCustomRangeProvider);
    // The range was read without being watched, so a new range alone does not bring the screen
    // here; pickCustomRange() asks for the rebuild itself.
    for (size_t i = 0; i < allPeriods().size(); ++i)
        if (allPeriods()[i] == ReportPeriod::custom)
            periods_->chip(int(i))->setText(periodLabel(ReportPeriod::custom, custom));
    for (size_t i = 0; i < allPeriods().size(); ++i)
        if (allPeriods()[i] == period) periods_->setSelectedIndex(int(i));

    placeNavigation();
    // Stays 0 when no key matches, so the list must hold at least one section for the title lookup
    // below.
    int selectedIndex = 0;
    for (size_t i = 0; i < sections.size(); ++i)
        if (sections[i].key == selected_) selectedIndex = int(i);

    Page &page = pageOf(selected_);
    page.title->setText(sections[size_t(selectedIndex)].label);
    if (selected_ == QLatin1String("items")) watcher_->watch(rp::itemWiseShowAllProvider);
    // The section is drawn again only when what it shows changed; its providers stay watched.
    fillSection(page, selected_);
    // Switched only after filling, so a section coming into view does not first show the cards of
    // its last visit.
    stack_->setCurrentWidget(page.scroll);
    // Its cards fade in each time a section is shown, not when its figures change.
    if (selected_ != fadedSection_) {
        // Only the latest section is remembered: going from sales to stock and back to sales fades
        // the sales cards again, while new figures within sales do not.
        fadedSection_ = selected_;
        playFades(page.scroll->widget());
    }
}

namespace {

// Whether the page was built from these very inputs; otherwise they are kept as what it is
// built from now.
template <typename... V>
bool sameInputs(std::any &builtFrom, const V &...inputs) {
    // The tuple holds copies, so the record stays valid after the caller's references are gone,
    // and inputs are compared with their own ==.
    auto now = std::make_tuple(inputs...);
    // The pointer form of any_cast gives null for an empty record or one of other types, so the
    // first fill of a page counts as changed instead of throwing.
    if (const auto *was = std::any_cast<decltype(now)>(&builtFrom); was && *was == now) return true;
    // The new inputs are already recorded when false is returned, so the caller has to rebuild the
    // page then; otherwise the next call would take the old cards for current.
    builtFrom = std::move(now);
    return false;
}

}  // namespace

// Says whether the page's cards can stay, and records the new inputs when they cannot. The watch()
// calls are evaluated before the comparison, so a section keeps its providers watched even when
// nothing is redrawn. A provider newly read by a section in fillSection() must be added here too,
// or its changes would not redraw the cards.
bool ReportsScreen::keepsItsFigures(Page &page, const QString &key, const SectionFigures &f) {
    // Every section reads the shared figures; each also its own provider, watched here. A
    // section whose inputs stay as they were keeps its widgets.
    const auto shared = std::make_tuple(f.data, f.stations, f.stock, f.counterBilling, f.region, f.showAllItems);
    const auto same = [&](const auto &...own) { return sameInputs(page.builtFrom, shared, own...); };
    const auto shift = [this] { return watcher_->watch(rp::reportShiftProvider); };
    if (key == QLatin1String("summary")) return same(watcher_->watch(rp::businessDaySalesProvider));
    if (key == QLatin1String("payment")) return same(watcher_->watch(rp::cardBrandBreakdownProvider));
    if (key == QLatin1String("sales")) return same(watcher_->watch(rp::monthlyCompareProvider));
    if (key == QLatin1String("category")) return same(watcher_->watch(rp::categorySalesProvider));
    if (key == QLatin1String("tillcounter")) return same(watcher_->watch(rp::billingCounterReportProvider));
    // These four draw from the shared figures alone. The item list's show-all flag is already one
    // of them.
    if (key == QLatin1String("items") || key == QLatin1String("pnl") || key == QLatin1String("counter") ||
        key == QLatin1String("stock"))
        return same();
    // The edits are kept per date range, so the range is watched first and another range leads to
    // another provider.
    if (key == QLatin1String("audit")) {
        const auto range = watcher_->watch(rp::reportDateRangeProvider);
        return same(watcher_->watch(features::cashier::orderEditsProvider({range.from, range.to})),
                    watcher_->watch(rp::reportBillRepoProvider));
    }
    if (key == QLatin1String("staff")) return same(watcher_->watch(rp::cashierReportProvider));
    if (key == QLatin1String("delivery")) return same(watcher_->watch(features::delivery::reportDeliveryProvider));
    if (key == QLatin1String("purchases")) return same(watcher_->watch(rp::reportPurchasesProvider), shift());
    if (key == QLatin1String("vat")) return same(watcher_->watch(rp::vatReportProvider));
    if (key == QLatin1String("voids")) return same(watcher_->watch(rp::voidReportProvider));
    if (key == QLatin1String("credit")) return same(watcher_->watch(rp::reportCreditBookProvider), shift());
    if (key == QLatin1String("online"))
        return same(watcher_->watch(rp::onlineReportProvider), watcher_->watch(rp::onlineReportChannelProvider));
    // A key not handled above has no known inputs; the record is emptied and the page is redrawn
    // on each refresh.
    page.builtFrom.reset();
    return false;
}

// Fills the page's body for `key`. Bills are handed to their lasting view and return early; the
// other sections are cleared and rebuilt when keepsItsFigures() finds a change.
void ReportsScreen::fillSection(Page &page, const QString &key) {
    const auto &data = watcher_->watch(rp::reportDataProvider);
    const auto &settings = watcher_->watch(settingsProvider);
    const RegionConfig &region = RegionConfig::fromCountry(settings->country);
    // The last field, the show-all flag, stays false except in the items section, so it never
    // counts as a change for another section.
    SectionFigures figures{data, watcher_->watch(rp::counterReportProvider), watcher_->watch(rp::stockReportProvider),
                           counterBillingOn(*settings), &region, false};
    std::vector<QWidget *> blocks;
    if (key == QLatin1String("bills")) {
        const auto &bills = watcher_->watch(rp::reportBillHistoryProvider);
        const int64_t shown = watcher_->watch(rp::reportBillsShownProvider);
        // Made once and never cleared, so the view lives on while new bills or a higher limit are
        // passed to it below.
        if (!billHistory_) {
            billHistory_ = new BillHistoryView;
            billHistory_->setOnOpen([this](std::shared_ptr<Bill> bill) {
                // The shared pointer captured here keeps the bill alive while its sheet is open,
                // even if the history is loaded again meanwhile.
                widgets::start(this, reportsLog.tag(), [this, bill]() -> QCoro::Task<> {
                    co_await widgets::bound(this, features::dashboard::showBillViewSheet(this, container_, *bill));
                });
            });
            billHistory_->setOnLoadMore([this] {
                // Raises the limit by one load. The limit is watched above, so the change brings
                // refresh() back here and setBills() receives the higher number.
                auto &shown = container_.notifier(rp::reportBillsShownProvider);
                shown.setState(container_.read(rp::reportBillsShownProvider) + kBillsPerLoad);
            });
            page.body->addWidget(sectionTitle(QStringLiteral("Bill History")));
            page.body->addWidget(billHistory_);
        }
        billHistory_->setBills(bills, shown, region);
        return;
    }
    if (key == QLatin1String("items")) figures.showAllItems = watcher_->watch(rp::itemWiseShowAllProvider);
    // Placed before clearLayout(), so unchanged inputs leave the widgets as they are, without
    // flicker or a lost scroll position.
    if (keepsItsFigures(page, key, figures)) return;
    clearLayout(page.body);
    if (key == QLatin1String("summary")) {
        // Without business-day sales the card is left out and the summary starts with its figures.
        if (const auto &sales = watcher_->watch(rp::businessDaySalesProvider)) blocks.push_back(businessDayCard(*sales));
        addSummaryFigures(blocks, figures);
    } else if (key == QLatin1String("sales")) {
        addSalesTrend(blocks, figures);
        blocks.push_back(sectionTitle(QStringLiteral("Monthly Comparison (6 months)")));
        // The view may be null; then the title stands alone and nothing is handed to fadesIn() or
        // to the layout.
        if (QWidget *monthly = monthlyCompareView(watcher_->watch(rp::monthlyCompareProvider), region))
            blocks.push_back(fadesIn(monthly));
    } else if (key == QLatin1String("items")) {
        // Flips the flag in its provider and draws nothing itself. The items section watches the
        // flag, so refresh() runs, finds showAllItems changed and rebuilds the list.
        addItemWise(blocks, figures, [this] {
            auto &flag = container_.notifier(rp::itemWiseShowAllProvider);
            flag.setState(!container_.read(rp::itemWiseShowAllProvider));
        });
    } else if (key == QLatin1String("category")) {
        blocks.push_back(sectionTitle(QStringLiteral("Sales by Category")));
        if (QWidget *view = categorySalesView(watcher_->watch(rp::categorySalesProvider), region))
            blocks.push_back(fadesIn(view));
    } else if (key == QLatin1String("payment")) {
        addPaymentWise(blocks, figures);
        addCardSchemes(blocks, watcher_->watch(rp::cardBrandBreakdownProvider), region);
    } else if (key == QLatin1String("pnl")) {
        addProfitAndLoss(blocks, figures);
        blocks.push_back(sectionTitle(QStringLiteral("P&L Statement")));
        // The statement is worked out from the same report data as the cards above it, which is
        // why this section has no provider of its own to compare.
        blocks.push_back(fadesIn(pnlStatementView(
            rp::pnlStatementOf(data->totalSales, data->totalTax, data->stockUsedCost, data->expensesByCategory), region)));
    } else if (key == QLatin1String("tillcounter")) {
        blocks.push_back(sectionTitle(QStringLiteral("Sales by Billing Counter"), QStringLiteral("whose till took the money")));
        blocks.push_back(billingCounterSection(watcher_->watch(rp::billingCounterReportProvider), region));
    } else if (key == QLatin1String("counter")) {
        addStations(blocks, figures);
    } else if (key == QLatin1String("stock")) {
        addStock(blocks, figures);
    } else if (key == QLatin1String("audit")) {
        blocks.push_back(sectionTitle(QStringLiteral("Removed & Cancelled After KOT")));
        // The same range as in keepsItsFigures(), so both calls reach the same provider of edits.
        const auto range = watcher_->watch(rp::reportDateRangeProvider);
        const auto &edits = watcher_->watch(features::cashier::orderEditsProvider({range.from, range.to}));
        const auto repository = watcher_->watch(rp::reportBillRepoProvider);
        blocks.push_back(auditSectionBlock(edits, *repository, region));
    } else if (key == QLatin1String("staff")) {
        blocks.push_back(sectionTitle(QStringLiteral("Sales by Cashier")));
        blocks.push_back(staffSalesSection(*watcher_->watch(rp::cashierReportProvider), region));
    } else if (key == QLatin1String("delivery")) {
        // The value is not used here: deliveryFiguresOf() reads from the container itself, and
        // this call is what makes a change redraw the section.
        watcher_->watch(features::delivery::reportDeliveryProvider);
        blocks.push_back(deliverySectionView(deliveryFiguresOf(container_), region));
    } else if (key == QLatin1String("purchases")) {
        // The view is told only whether a shift is chosen, not which one.
        blocks.push_back(purchasesReportView(watcher_->watch(rp::reportPurchasesProvider),
                                             bool(watcher_->watch(rp::reportShiftProvider)), region));
    } else if (key == QLatin1String("vat")) {
        blocks.push_back(fadesIn(vatSummaryView(watcher_->watch(rp::vatReportProvider), region)));
    } else if (key == QLatin1String("voids")) {
        blocks.push_back(voidReportSection(*watcher_->watch(rp::voidReportProvider), region));
    } else if (key == QLatin1String("credit")) {
        blocks.push_back(creditBookReportView(*watcher_->watch(rp::reportCreditBookProvider),
                                              bool(watcher_->watch(rp::reportShiftProvider)), region));
    } else if (key == QLatin1String("online")) {
        blocks.push_back(onlinePartnersSection(watcher_->watch(rp::onlineReportProvider),
                                               watcher_->watch(rp::onlineReportChannelProvider), region,
                                               [this](std::optional<QString> channel) {
                                                   container_.notifier(rp::onlineReportChannelProvider).setState(channel);
                                               }));
    }
    // Adding a block to the layout makes the page its parent and so its owner. The blocks appear
    // in the order they were pushed.
    for (QWidget *block : blocks) page.body->addWidget(block);
}

// Gathers the figures for `key` and turns them into a document, or gives nullopt after telling the
// user. The key is taken by value because the coroutine goes on after its caller's string may be
// gone.
QCoro::Task<std::optional<ReportDoc>> ReportsScreen::sectionDocument(QString key) {
    try {
        auto gathering = documentFigures(container_, key);
        const DocFigures figures = co_await widgets::bound(this, std::move(gathering));
        co_return categoryDoc(key, figures);
    } catch (const widgets::WidgetGone &) {
        // Passed on, since the handler below would put a snack bar on a screen that no longer
        // exists.
        throw;
    } catch (const std::exception &e) {
        // Nothing prints or shares half a document.
        reportsLog(QStringLiteral("section document failed: %1").arg(utils::errorText(e)));
        showSnackBar(this, {QStringLiteral("Could not build the report")});
        co_return std::nullopt;
    }
}

void ReportsScreen::withSectionDocument(std::function<QCoro::Task<>(QString period, ReportDoc doc)> use) {
    // Fixed at the click, so moving to another section while the figures are gathered does not
    // change what is printed or shared.
    const QString key = selected_;
    widgets::start(this, reportsLog.tag(), [this, key, use = std::move(use)]() -> QCoro::Task<> {
        // Read before the wait, so the heading names the period chosen at the click even if
        // another chip is tapped meanwhile.
        const QString period = periodLabel(container_.read(rp::reportPeriodProvider), container_.read(rp::reportCustomRangeProvider));
        auto building = sectionDocument(key);
        std::optional<ReportDoc> built = co_await std::move(building);
        // sectionDocument() has already shown the message, so this ends quietly and `use` is not
        // called.
        if (!built) co_return;
        co_await use(period, std::move(*built));
    });
}

void ReportsScreen::printSection() {
    withSectionDocument([this](QString period, ReportDoc doc) -> QCoro::Task<> {
        // A copy, so the print job works with one set of settings even if they are changed while
        // it runs.
        const RestaurantSettings settings = *container_.read(settingsProvider);
        auto printing =
            container_.notifier(printerServiceProvider).printReportTicket(settings, period, doc.rows, doc.title);
        // A failed print comes back as a false result and not as an exception, which is why this
        // path does its own message instead of going through guarded().
        const utils::Result<> sent = co_await widgets::bound(this, std::move(printing));
        showSnackBar(this, {sent ? doc.title + QStringLiteral(" sent to the printer")
                                 : QStringLiteral("Print failed — check the printer.")});
    });
}

void ReportsScreen::shareSection() {
    withSectionDocument([this](QString period, ReportDoc doc) -> QCoro::Task<> {
        co_await guarded(QStringLiteral("section PDF"), QStringLiteral("Could not create report"),
                         pdf::shareCategoryPdf(period, doc.rows, *container_.read(settingsProvider), doc.title));
    });
}

// Waits for `task` and turns an exception into a log line made with `what` and a snack bar showing
// `failure`. The arguments are taken by value, so they live in the coroutine for as long as it
// waits.
QCoro::Task<> ReportsScreen::guarded(QString what, QString failure, QCoro::Task<> task) {
    try {
        // The task is already running when it is passed in. An exception from it is held until
        // this co_await and so still lands in the handlers below.
        co_await widgets::bound(this, std::move(task));
    } catch (const widgets::WidgetGone &) {
        throw;
    } catch (const std::exception &e) {
        reportsLog(what + QStringLiteral(" failed: ") + utils::errorText(e));
        showSnackBar(this, {failure});
    }
}

// Exports the report as a whole: only the container is passed, so the section on screen has no
// influence, unlike shareSection().
void ReportsScreen::exportCsv() {
    widgets::start(this, reportsLog.tag(), [this]() -> QCoro::Task<> {
        co_await guarded(QStringLiteral("CSV export"), QStringLiteral("Could not create CSV"), shareReportCsv(container_));
    });
}

void ReportsScreen::exportPdf() {
    widgets::start(this, reportsLog.tag(), [this]() -> QCoro::Task<> {
        co_await guarded(QStringLiteral("PDF export"), QStringLiteral("Could not create report"), shareReportPdf(container_));
    });
}

}  // namespace features::report_screens
