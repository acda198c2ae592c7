/*
 * Shows the report of a closed shift or day as a page, and passes the same inputs on to the
 * printer, a PDF share or the owner's WhatsApp. The constructor builds the fixed frame, a title
 * bar over a scrolled column, and refresh() fills that column from a ZReportView. The inputs are
 * taken once at construction and not changed afterwards, while the settings are watched for the
 * display and read again when a button is pressed. Printing, sharing and sending run as tasks
 * started on the screen, and they copy what they need from the settings before they first wait.
 */
#include "features/dayclose/z_report_screen.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/log.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icon_heading.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/page_navigation.h"
#include "features/dayclose/screen_message.h"
#include "features/dayclose/shift_close_model.h"
#include "features/dayclose/widgets/figure_card.h"
#include "features/dayclose/z_report_model.h"
#include "features/dayclose/zreport_pdf.h"
#include "features/settings/settings_notifier.h"
#include "features/whatsapp/whatsapp_link.h"
#include "features/whatsapp/whatsapp_phone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::dayclose {

const state::Provider<ZReportOpener> zReportOpenerProvider(QStringLiteral("zReportOpener"), [](state::Ref &) {
    return ZReportOpener([](QWidget *, state::ProviderContainer &container, const ZReportInputs &inputs) {
        pushPage(QStringLiteral("/settings/day-close/report"), new ZReportScreen(inputs, container));
    });
});

namespace {

QLabel *centred(const QString &text, const TextStyle &style, const QString &tone = {}) {
    QLabel *label = wrappedLabel(text, style, tone);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

ZReportScreen::ZReportScreen(ZReportInputs inputs, state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent), inputs_(std::move(inputs)) {
    setObjectName(names::kZReport);
    setProperty("page", true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new PageBar(QString(), names::kZReport, this);
    title_ = bar->title();
    outer->addWidget(bar);
    // The Z report keeps a column narrower than a page's.
    auto *scroll = new ScrollPage(nullptr, 640);
    scroll->widget()->setProperty("page", true);
    scroll->setPageMargins(QMargins(16, 16, 16, 24));
    column_ = scroll->column();
    // In Qt a spacing of -1 gives up a fixed value and takes the spacing of the parent layout or
    // the style.
    column_->setSpacing(-1);
    outer->addWidget(scroll, 1);
    // Comes last because refresh() writes through title_ and column_, which hold no valid pointer
    // until the lines above have set them.
    watcher_->rebuild();
}

// Builds the content anew when the country differs from the one shown: a change from IN to AE
// rebuilds it, a new restaurant name alone does not. The test of content_ lets the first run
// through even if the country is empty and so equals the initial shownCountry_.
void ZReportScreen::refresh() {
    const std::shared_ptr<RestaurantSettings> settings = watcher_->watch(settingsProvider);
    // The report's figures are fixed when it opens; only the region's money and tax words change it.
    if (content_ && shownCountry_ == settings->country) return;
    shownCountry_ = settings->country;
    const RegionConfig &region = RegionConfig::fromCountry(settings->country);
    const ZReportView view = zReportViewOf(inputs_, region);
    title_->setText(view.title);
    // deleteLater() leaves the old widgets alive until control is back in the event loop, so one
    // that is still handling an event is not destroyed under it. Hiding them first keeps the old
    // report from showing beside the new one until then.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto *list = new QVBoxLayout(content_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);

    list->addWidget(Icon::label(Icon::checkCircle, AppColors::neonGreen(), 44), 0, Qt::AlignHCenter);
    list->addWidget(centred(view.headline, AppTypography::headingMedium()));
    if (!view.counterLine.isEmpty()) {
        QLabel *counter = centred(view.counterLine, AppTypography::label(), QStringLiteral("accent"));
        list->addWidget(counter);
    }
    list->addWidget(centred(view.whenLine, AppTypography::bodySmall(), QStringLiteral("muted")));

    list->addWidget(sectionTitle(QStringLiteral("Sales")));
    list->addWidget(figureCard(view.sales, names::kZReportSales));
    list->addWidget(sectionTitle(QStringLiteral("Cash drawer")));
    list->addWidget(figureCard(view.drawer));
    if (!view.moneyOutHeading.isEmpty()) {
        AppCard *card = figureCard({});
        // The cast relies on figureCard() giving its card a QVBoxLayout. A different layout there
        // would still compile here and then be undefined behaviour; the same holds for the shift
        // card below.
        auto *column = static_cast<QVBoxLayout *>(card->layout());
        QLabel *heading = styledLabel(view.moneyOutHeading, AppTypography::label());
        heading->setProperty("tone", QStringLiteral("muted"));
        column->addWidget(heading);
        addFigureRows(column, view.moneyOut);
        QLabel *note = styledLabel(kMoneyOutNote, AppTypography::bodySmall());
        note->setProperty("tone", QStringLiteral("muted"));
        note->setWordWrap(true);
        column->addWidget(note);
        list->addWidget(card);
    }
    if (!view.shifts.empty()) {
        list->addWidget(sectionTitle(QStringLiteral("Shift breakup")));
        AppCard *card = figureCard({});
        auto *column = static_cast<QVBoxLayout *>(card->layout());
        bool first = true;
        for (const ShiftBlock &block : view.shifts) {
            // The divider goes before every block but the first, so three shifts get two dividers
            // and none trails at the end.
            if (!first) column->addWidget(dividerLine());
            first = false;
            QLabel *label = styledLabel(block.label, AppTypography::label());
            // A QLabel guesses the format by default and would render text that looks like markup.
            // Plain text shows the label character for character.
            label->setTextFormat(Qt::PlainText);
            column->addWidget(label);
            QLabel *when = styledLabel(block.when, AppTypography::bodySmall());
            when->setProperty("tone", QStringLiteral("muted"));
            column->addWidget(when);
            addFigureRows(column, block.rows);
        }
        list->addWidget(card);
    }
    if (!view.note.isEmpty()) {
        auto *card = new AppCard;
        auto *note = new IconHeading(Icon::edit, AppColors::textSecondary(), view.note, AppTypography::bodyMedium());
        // Shown as written: a note containing something like <b> must not turn into formatting.
        note->label()->setTextFormat(Qt::PlainText);
        card->layout()->addWidget(note);
        list->addWidget(card);
    }

    auto *pair = new QHBoxLayout;
    // The local button named print hides the method of that name, so the lambda has to call it
    // through this->.
    AppButton *print = AppButton::primary(QStringLiteral("Print"), [this] { this->print(); });
    print->setObjectName(names::kZReportPrint);
    AppButton *share = AppButton::outlined(QStringLiteral("Share PDF"), [this] { sharePdf(); });
    share->setObjectName(names::kZReportShare);
    print->setFillWidth();
    share->setFillWidth();
    pair->addWidget(print, 1);
    pair->addWidget(share, 1);
    list->addSpacing(6);
    list->addLayout(pair);
    AppButton *owner = AppButton::outlined(QStringLiteral("WhatsApp to owner"), [this] { sendToOwner(); });
    owner->setObjectName(names::kZReportWhatsApp);
    owner->setFillWidth();
    list->addWidget(owner);
    AppButton *done = AppButton::outlined(QStringLiteral("Done"), [this] { closePage(this); });
    done->setObjectName(names::kZReportDone);
    done->setFillWidth();
    list->addWidget(done);
    // content_ was made without a parent; adding it to the column gives it one, which then owns
    // it.
    column_->addWidget(content_);
}

// Collects the printer's request from the session, the report data and the settings as they are at
// the press. The request is copied into the task, so a later change of settings does not alter a
// report already on its way.
void ZReportScreen::print() {
    ZReportRequest request;
    request.session = inputs_.session;
    request.settings = *watcher_->read(settingsProvider);
    request.partnerSettlements = inputs_.session.aggregatorSales;
    request.billCount = inputs_.session.billCount;
    request.data = inputs_.data;
    request.codSales = inputs_.session.codSales;
    request.creditSales = inputs_.session.creditSales;
    request.discounts = inputs_.session.discounts;
    request.voidCount = inputs_.session.voidCount;
    request.isDayReport = inputs_.isDayReport;
    request.shiftCount = inputs_.shiftCount;
    auto *notifier = &watcher_->notifier(printerServiceProvider);
    widgets::start(this, QStringLiteral("ZReport"), [this, notifier, request]() -> QCoro::Task<> {
        auto printing = notifier->printZReport(request);
        // The wait is bound to this screen because the message after it is shown on the screen.
        const utils::Result<> printed = co_await widgets::bound(this, std::move(printing));
        showScreenMessage(this, printed ? kZReportSentText : kPrintFailedText);
    });
}

// Copies the settings into the task and lets shareZReportPdf() build, write and share the file. A
// failure on that way arrives here as an exception and ends in the log.
void ZReportScreen::sharePdf() {
    const RestaurantSettings settings = *watcher_->read(settingsProvider);
    widgets::start(this, QStringLiteral("ZReport"), [this, settings]() -> QCoro::Task<> {
        try {
            auto sharing = shareZReportPdf(inputs_, settings);
            co_await widgets::bound(this, std::move(sharing));
        } catch (const widgets::WidgetGone &) {
            // Passed on rather than logged, since a closed screen is not a failed share. This
            // handler must stay ahead of the std::exception one, which could otherwise take it.
            throw;
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[ZReport] share PDF failed: %1").arg(QString::fromUtf8(e.what())));
        }
    });
}

// Checks the stored number first, and stops with a message if it cannot be normalised for the
// region, before any text is built. The normalised form serves just for this check; openWhatsApp()
// receives the number as stored, along with the region.
void ZReportScreen::sendToOwner() {
    const RestaurantSettings settings = *watcher_->read(settingsProvider);
    const RegionConfig &region = RegionConfig::fromCountry(settings.country);
    if (whatsapp::normalizeWhatsAppPhone(settings.ownerWhatsapp, region).isEmpty()) {
        showSnackBar(this, {.text = kOwnerNumberMissingText});
        return;
    }
    const QString text = zReportText(inputs_, settings);
    // The phone and text are copied because the locals end before the task may. The region is
    // passed as a pointer, so the object fromCountry() refers to has to outlive the task.
    widgets::start(this, QStringLiteral("ZReport"),
                   [this, phone = settings.ownerWhatsapp, text, region = &region]() -> QCoro::Task<> {
                       auto opening = whatsapp::openWhatsApp(this, phone, text, region);
                       co_await std::move(opening);
                   });
}

}  // namespace features::dayclose
