/*
 * Shows today's transfers with their total and records new ones. The constructor builds the fixed
 * widgets once; refresh() then only updates the total, switches the two notice cards and syncs the
 * tiles with the providers. Confirming the entry sheet starts a task on this screen that records
 * the transfer, closes the sheet and reports the result. That task does not touch the tiles: a new
 * transfer reaches them through the provider refresh() watches.
 */
#include "features/bank/fund_transfer_screen.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/floating_action.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/accounts/accounts_repository.h"
#include "features/bank/bank_providers.h"
#include "features/bank/fund_transfer_model.h"
#include "features/bank/new_transfer_sheet.h"
#include "features/bank/object_names.h"
#include "features/settings/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::bank {

namespace {

// The index only goes into the object name. The cast relies on AppCard having a vertical box
// layout, as do the casts in the constructor.
QWidget *transferTile(const FundTransfer &transfer, int index) {
    auto *card = new AppCard(nullptr, 14);
    card->setObjectName(names::transferTile(index));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(4);
    column->addWidget(wrappedLabel(transferTimeText(transfer.at), AppTypography::bodySmall(), QStringLiteral("muted")));
    auto *line = new QHBoxLayout;
    // The arrow is the icon set's, inline so that long account names still wrap; the names are
    // escaped, as they come from the owner.
    QLabel *route = wrappedLabel(QStringLiteral("%1 <span style=\"font-family: '%2'; color: %3;\">%4</span> %5")
                                .arg(transfer.fromLabel.toHtmlEscaped(), Icon::family(),
                                     cssColor(AppColors::textSecondary()), Icon::glyph(Icon::arrowForward),
                                     transfer.toLabel.toHtmlEscaped()),
                            AppTypography::bodyLarge());
    // Set explicitly so that the arrow's span is rendered as markup. All five values go through a
    // single arg() call, so an account name containing "%2" is not taken for a placeholder.
    route->setTextFormat(Qt::RichText);
    // The names take the spare width and may wrap, while the amount keeps its own width and stays
    // level with their first line.
    line->addWidget(route, 1);
    line->addWidget(new PriceText(transfer.amount, AppTypography::priceSmall()), 0, Qt::AlignTop);
    column->addLayout(line);
    column->addWidget(wrappedLabel(transferKindLine(transfer), AppTypography::bodySmall(), QStringLiteral("secondary")));
    // A blank description gets no label, which would otherwise leave an empty line in the card.
    if (!transfer.description.trimmed().isEmpty())
        column->addWidget(wrappedLabel(transfer.description, AppTypography::bodySmall()));
    return card;
}

}  // namespace

FundTransferScreen::FundTransferScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent),
      total_(new PriceText(0, AppTypography::priceLarge())),
      tiles_(new QVBoxLayout) {
    setObjectName(names::fundTransfer);
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Fund Transfer"));

    auto *header = new GlowCard;
    auto *headerRow = new QHBoxLayout;
    static_cast<QVBoxLayout *>(header->layout())->addLayout(headerRow);
    headerRow->addWidget(Icon::label(Icon::swapHoriz, AppColors::neonGreen(), 28));
    auto *headerText = new QVBoxLayout;
    headerText->addWidget(
        wrappedLabel(QStringLiteral("TODAY'S TRANSFERS"), AppTypography::label(), QStringLiteral("secondary")));
    total_->setObjectName(names::fundTransferTotal);
    headerText->addWidget(total_);
    headerRow->addLayout(headerText, 1);
    page->column()->addWidget(header);

    auto *needCard = new AppCard;
    needCard->setObjectName(names::fundTransferNeedAccounts);
    auto *needColumn = static_cast<QVBoxLayout *>(needCard->layout());
    needColumn->addWidget(wrappedLabel(QStringLiteral("Add two accounts first"), AppTypography::headingSmall()));
    needColumn->addWidget(wrappedLabel(QStringLiteral("A transfer needs somewhere to come FROM and somewhere to go TO — set "
                                                 "them up in Payments & Bank."),
                                  AppTypography::bodySmall(), QStringLiteral("secondary")));
    needAccounts_ = needCard;
    page->column()->addWidget(needCard);

    auto *empty = new QWidget;
    empty->setObjectName(names::fundTransferEmpty);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 32, 0, 32);
    for (QLabel *label : {wrappedLabel(QStringLiteral("No transfers today."), AppTypography::bodyLarge()),
                          wrappedLabel(QStringLiteral("Tap \"NEW TRANSFER\" to record one."), AppTypography::bodySmall(),
                                  QStringLiteral("secondary"))}) {
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label);
    }
    empty_ = empty;
    page->column()->addWidget(empty);
    tiles_->setSpacing(10);
    // Created without a parent, the layout joins the page here, below the notice cards, before any
    // tile is put into it.
    page->column()->addLayout(tiles_);
    // A tile per transfer, kept while the transfer stays as it was; named by its place after.
    transferTiles_ = std::make_unique<widgets::KeyedRows<QString, FundTransfer>>(
        tiles_, [](const FundTransfer &transfer) { return transferTile(transfer, 0); });
    // Takes up the spare height, so that a short list stays at the top of the page.
    page->column()->addStretch(1);
    page->column()->addSpacing(72);  // room above the floating button

    auto *button = AppButton::primary(QStringLiteral("+  NEW TRANSFER"), [this] { openSheet(); });
    button->setObjectName(names::fundTransferNew);
    new FloatingAction(this, button);
    // Comes last because refresh() uses the cards and the keyed rows, which exist only from here
    // on.
    watcher_->rebuild();
}

FundTransferScreen::~FundTransferScreen() = default;

// Below two accounts only the notice about accounts shows, even if transfers exist today; with
// enough accounts it is either the empty text or the tiles. The total counts today's transfers in
// each case.
void FundTransferScreen::refresh() {
    const auto &today = watcher_->watch(todaysTransfersProvider);
    const auto &active = watcher_->watch(accounts::activeAccountsProvider);
    total_->setAmount(transfersTotal(today));
    const bool enough = active.size() >= 2;
    needAccounts_->setVisible(!enough);
    empty_->setVisible(enough && today.empty());
    // Passing an empty list, rather than skipping the sync, clears tiles left from when there were
    // enough accounts.
    transferTiles_->sync(enough ? widgets::keyedBy(today, &FundTransfer::id)
                                : std::vector<std::pair<QString, FundTransfer>>{});
    // Tiles are kept between refreshes, so their places shift: when a newer transfer arrives on
    // top, the tile named 0 has to become 1.
    for (int i = 0; enough && i < int(today.size()); ++i)
        if (QWidget *tile = transferTiles_->row(today[i].id)) tile->setObjectName(names::transferTile(i));
}

// Finds the form inside the sheet opened last; null when there is no such sheet.
NewTransferSheet *FundTransferScreen::sheet() const {
    return openSheet_ ? openSheet_->findChild<NewTransferSheet *>() : nullptr;
}

void FundTransferScreen::openSheet() {
    // Read once without subscribing, as a tap needs only the current value. With fewer than two
    // accounts the form could never name two different sides.
    if (watcher_->read(accounts::activeAccountsProvider).size() < 2) {
        showSnackBar(this, {.text = QStringLiteral("Add two accounts in Payments & Bank first")});
        return;
    }
    // Guards against the screen being destroyed while the sheet's callback still exists.
    QPointer<FundTransferScreen> self(this);
    // The form needs its callback before the sheet around it exists. Both therefore share this
    // cell, which is filled once openBottomSheet() returns.
    auto shown = std::make_shared<QPointer<BottomSheet>>();
    // The sheet hands its transfer to this screen, whose task outlives the sheet.
    auto onConfirm = [self, shown](FundTransfer transfer, bool fromIsDrawer, bool toIsDrawer) {
        // Without the screen nothing is recorded, since the task and the providers it reads hang
        // on it.
        if (!self) return;
        widgets::start(self.data(), QStringLiteral("Accounts"),
                       [self, shown, transfer, fromIsDrawer, toIsDrawer]() -> QCoro::Task<> {
                           // Both providers are read before the wait, so the recording works with
                           // the repository and shift mirror current at the moment of confirming.
                           auto recording = recordTransfer(self->watcher_->read(fundTransferRepositoryProvider),
                                                           self->watcher_->read(shiftMirrorProvider), transfer,
                                                           fromIsDrawer, toIsDrawer);
                           const TransferResult result = co_await widgets::bound(self.data(), std::move(recording));
                           // The user may have dismissed the sheet while the recording ran, so it
                           // is closed only if it still exists and has not finished.
                           if (*shown && !(*shown)->isFinished()) (*shown)->close();
                           // Shown for failures as well: the sheet closes whatever the result, so
                           // this message is the only place the user learns that nothing was
                           // saved.
                           showSnackBar(self.data(), transferMessage(result));
                       });
    };
    auto *content = new NewTransferSheet(watcher_->container(), onConfirm);
    *shown = openBottomSheet(this, content, SheetOptions{.heightShare = 0.9});
    // Remembered so that sheet() can reach the form after this method returns.
    openSheet_ = *shown;
}

}  // namespace features::bank
