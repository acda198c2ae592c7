/*
 * Shows one card per screen key, where the maker can preview, upload, replace or remove that
 * screen's demo video. The cards are built once in the constructor and kept by key; refresh then
 * only updates their icons, texts and visibility from the video map and the busy key. Upload and
 * removal set the busy key, run the flow from the model with the config's refresh as its last
 * step, and finish by showing the message and clearing the key. The watcher links the page to the
 * map, so a new map redraws the cards.
 */
#include "features/help/founder_demo_screen.h"

#include "features/help/demo_help_button.h"
#include "features/help/demo_video_config.h"
#include "features/help/help_providers.h"
#include "features/help/object_names.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::help {

namespace {

QToolButton *iconButton(LineIcon icon, const QColor &colour, const QString &tip, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(lineIcon(icon, colour, 24));
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(44, 44);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    return button;
}

// Gives each card's parts a name of their own: "card" and "menu" give the page's name followed by
// ".card.menu".
QString part(const QString &what, const QString &key) {
    return names::founderDemo + QLatin1Char('.') + what + QLatin1Char('.') + key;
}

}  // namespace

FounderDemoScreen::FounderDemoScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)) {
    setObjectName(names::founderDemo);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageBar(QStringLiteral("Demo Videos (Founder)"), objectName(), this));

    auto *scroll = new ScrollPage;
    QWidget *list = scroll->columnWidget();
    QVBoxLayout *column = scroll->column();
    column->setSpacing(10);
    for (const DemoScreenKey &k : demoScreenKeys()) {
        auto *card = new AppCard(list, 12);
        card->setObjectName(part(QStringLiteral("card"), k.key));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // The cast holds only while AppCard's layout is a box layout; a card with another kind of
        // layout would break this line.
        static_cast<QBoxLayout *>(card->layout())->addLayout(row);
        auto *icon = new QLabel(card);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *label = styledLabel(k.label, AppTypography::headingSmall(), card);
        texts->addWidget(label);
        QLabel *status = styledLabel(QString(), AppTypography::bodySmall(), card);
        status->setObjectName(part(QStringLiteral("status"), k.key));
        texts->addWidget(status);
        row->addLayout(texts, 1);
        auto *spinner = new Spinner(22, card);
        spinner->setObjectName(part(QStringLiteral("busy"), k.key));
        row->addWidget(spinner);
        QToolButton *preview = iconButton(LineIcon::playCircle, AppColors::neonGreen(), QStringLiteral("Preview"),
                                          part(QStringLiteral("preview"), k.key), card);
        row->addWidget(preview);
        QToolButton *upload = iconButton(LineIcon::upload, AppColors::textPrimary(), QStringLiteral("Upload"),
                                         part(QStringLiteral("upload"), k.key), card);
        row->addWidget(upload);
        QToolButton *remove = iconButton(LineIcon::deleteOutline, AppColors::error(), QStringLiteral("Remove"),
                                         part(QStringLiteral("remove"), k.key), card);
        row->addWidget(remove);
        // Copies for the click handlers, which run long after this loop has ended.
        const QString key = k.key;
        const QString name = k.label;
        connect(preview, &QToolButton::clicked, this, [this, key] {
            // The preview uses the same sheet as the help buttons, and the wait is tied to this
            // page.
            widgets::start(this, QStringLiteral("Help"), [this, key]() -> QCoro::Task<> {
                co_await widgets::bound(this, showDemoVideo(this, key, watcher_->container()));
            });
        });
        // The "this->" is needed: inside the loop, upload and remove are the names of the buttons
        // and hide the methods.
        connect(upload, &QToolButton::clicked, this, [this, key, name] { this->upload(key, name); });
        connect(remove, &QToolButton::clicked, this, [this, key, name] { this->remove(key, name); });
        cards_[key] = Card{icon, status, spinner, preview, upload, remove};
        column->addWidget(card);
    }
    column->addStretch(1);
    outer->addWidget(scroll, 1);
    // Comes last because refresh looks up a card for each row, and cards_ must be filled by then.
    watcher_->rebuild();
}

void FounderDemoScreen::refresh() {
    // Watching the provider here, not just reading it, is what makes a later change of the map run
    // refresh again.
    for (const FounderDemoRow &row : founderDemoRows(watcher_->watch(demoVideoConfigProvider), busyKey_)) {
        // at() throws for a key without a card. Rows and cards both come from demoScreenKeys(), so
        // the two sets match.
        Card &card = cards_.at(row.key);
        card.icon->setPixmap(lineIcon(row.set ? LineIcon::checkCircle : LineIcon::videocamOff,
                                      row.set ? AppColors::neonGreen() : AppColors::textSecondary(), 26)
                                 .pixmap(26, 26));
        card.status->setText(row.status());
        // A busy card shows the spinner and none of its three buttons. An idle one shows upload,
        // and adds preview and remove only when a video is set: an idle "menu" without a video has
        // just the upload button.
        card.spinner->setVisible(row.busy);
        card.preview->setVisible(!row.busy && row.set);
        card.upload->setVisible(!row.busy);
        // The same button serves both cases, so its tip and icon change with the row: "Upload"
        // without a video, "Replace" with the edit icon once there is one.
        card.upload->setToolTip(row.uploadLabel());
        card.upload->setIcon(lineIcon(row.set ? LineIcon::edit : LineIcon::upload, AppColors::textPrimary(), 24));
        card.remove->setVisible(!row.busy && row.set);
    }
}

void FounderDemoScreen::upload(const QString &key, const QString &label) {
    // Read once and captured by value, so the picker and the upload use the same gateway.
    const DemoVideoGateway gateway = watcher_->read(demoVideoGatewayProvider);
    widgets::start(this, QStringLiteral("Help"), [this, gateway, key, label]() -> QCoro::Task<> {
        const std::optional<QString> path = co_await widgets::bound(this, gateway.pickVideo());
        // A cancelled dialog ends here, before the busy key is set, so there is nothing to undo
        // and no message to show.
        if (!path) co_return;
        busyKey_ = key;
        // busyKey_ is a plain member that the watcher does not follow, so the cards are redrawn by
        // hand after it changes.
        refresh();
        // The flow waits for this notifier's refresh before it gives its message, so after a
        // successful upload the map has already been asked for again when the card leaves its busy
        // state.
        DemoVideoConfig *config = &watcher_->notifier(demoVideoConfigProvider);
        const QString message = co_await widgets::bound(
            this, uploadDemoVideo(gateway, key, label, *path, [config] { return config->refresh(); }));
        finishBusy(message);
    });
}

void FounderDemoScreen::remove(const QString &key, const QString &label) {
    const DemoVideoGateway gateway = watcher_->read(demoVideoGatewayProvider);
    // There is no file to pick, so the card turns busy at once, before the task starts, and its
    // buttons are hidden from the click on.
    busyKey_ = key;
    refresh();
    widgets::start(this, QStringLiteral("Help"), [this, gateway, key, label]() -> QCoro::Task<> {
        DemoVideoConfig *config = &watcher_->notifier(demoVideoConfigProvider);
        const QString message =
            co_await widgets::bound(this, removeDemoVideo(gateway, key, label, [config] { return config->refresh(); }));
        finishBusy(message);
    });
}

// The common end of both flows, for success and for reported failure alike. The key must be
// cleared before refresh, or the card would be drawn busy again and keep its spinner.
void FounderDemoScreen::finishBusy(const QString &message) {
    showSnackBar(this, SnackBarMessage{message});
    busyKey_.reset();
    refresh();
}

}  // namespace features::help
