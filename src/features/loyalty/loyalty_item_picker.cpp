/*
 * Shows the menu as a searchable list in a dialog and returns the chosen item ids through a
 * coroutine. The constructor builds the search field, the rows and the buttons; each search text
 * then goes through fill, which syncs the rows with the matching items. The picked ids live in the
 * dialog, not in the rows, so a search does not lose them. The answer travels as a variant that
 * choose turns into a list, and the two pick functions at the end wrap it for earning items and
 * for the reward.
 */
#include "features/loyalty/loyalty_item_picker.h"

#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/row_check_box.h"
#include "core/widgets/text_style.h"
#include "features/loyalty/loyalty_settings_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::loyalty {

namespace {
constexpr int kWidth = 380;
constexpr int kListHeight = 260;
}  // namespace

LoyaltyItemPicker::LoyaltyItemPicker(const Texts &texts, std::vector<MenuItem> menu, QStringList picked)
    : DialogRoute(texts.title, true), several_(texts.several), menu_(std::move(menu)), picked_(std::move(picked)) {
    setObjectName(QStringLiteral("loyaltyPicker"));
    setMaxWidth(kWidth);
    QLabel *help = styledLabel(texts.help, AppTypography::bodySmall());
    help->setWordWrap(true);
    help->setProperty("tone", QStringLiteral("muted"));
    body()->addWidget(help);
    auto *search = new AppTextField(QString(), QStringLiteral("Search the menu"));
    search->setObjectName(QStringLiteral("loyaltyPicker.search"));
    search->setAutofocus(true);
    connect(search, &AppTextField::textChanged, this, [this](const QString &text) { fill(text); });
    body()->addWidget(search);

    auto *list = new QWidget;
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    // This label sits in the same layout as the item rows and stays there; fill only shows or
    // hides it.
    none_ = styledLabel(QStringLiteral("No items"), AppTypography::bodyMedium());
    none_->setProperty("tone", QStringLiteral("muted"));
    rows_->addWidget(none_);
    // The stretch takes the spare height, so a short list stays at the top.
    rows_->addStretch(1);
    // A row per item, kept while a search narrows and widens the list (a ticked row stays ticked).
    itemRows_ = std::make_unique<widgets::KeyedRows<QString, std::pair<QString, QString>>>(
        rows_, [this](const std::pair<QString, QString> &item) { return itemRow(item.first, item.second); }, nullptr, 1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setFixedHeight(kListHeight);
    body()->addWidget(scroll);

    // Closing without a value leaves the answer invalid, which choose reports as no answer.
    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(QStringLiteral("loyaltyPicker.cancel"));
    QHBoxLayout *actions = actionRow({cancel});
    // Only the multiple choice needs a confirming button, as a tap on a radio row already closes
    // the dialog. The ids are read when DONE is clicked, so they include the latest ticks.
    if (several_) {
        AppButton *done = AppButton::primary(QStringLiteral("DONE"), [this] { close(QVariant(picked_)); });
        done->setObjectName(QStringLiteral("loyaltyPicker.done"));
        actions->addWidget(done);
    }
    body()->addLayout(actions);
    // The first fill comes last because it uses both the label and the keyed rows made above.
    fill(QString());
}

LoyaltyItemPicker::~LoyaltyItemPicker() = default;

void LoyaltyItemPicker::fill(const QString &search) {
    const std::vector<MenuItem> shown = pickableItems(menu_, search);
    none_->setVisible(shown.empty());
    std::vector<std::pair<QString, std::pair<QString, QString>>> rows;
    // The id is the key that ties a row to its item between searches; the pair behind it is what
    // itemRow needs to build one.
    for (const MenuItem &item : shown) rows.push_back({item.id, {item.id, item.name}});
    itemRows_->sync(rows);
}

QWidget *LoyaltyItemPicker::itemRow(const QString &id, const QString &name) {
    QAbstractButton *row = nullptr;
    if (several_) {
        row = new RowCheckBox(name);
        // The tick is set before the signal is connected. The other way round, the initial tick
        // would run the handler and move the id to the end of the picked list.
        row->setChecked(picked_.contains(id));
        connect(row, &QAbstractButton::toggled, this, [this, id](bool on) {
            // Removing first keeps an id from appearing twice. With a and b picked, unticking a
            // and ticking it again gives b, a.
            picked_.removeAll(id);
            if (on) picked_.append(id);
        });
    } else {
        auto *radio = new QRadioButton(name);
        // Radio buttons under one parent normally exclude each other. That is off here, as the
        // mark only shows the current choice and a tap closes the dialog.
        radio->setAutoExclusive(false);
        radio->setChecked(picked_.contains(id));
        // clicked is sent for a tap but not for setChecked, so marking the current item does not
        // close the dialog, and tapping the item already marked still answers it.
        connect(radio, &QAbstractButton::clicked, this, [this, id] { close(QVariant(id)); });
        row = radio;
    }
    row->setObjectName(QStringLiteral("loyaltyPicker.item.") + id);
    row->setFont(AppTypography::bodyMedium().font());
    row->setMinimumHeight(44);
    return row;
}

QCoro::Task<std::optional<QStringList>> LoyaltyItemPicker::choose(QWidget *from, Texts texts,
                                                                  std::vector<MenuItem> menu, QStringList picked) {
    auto asking = answerOf(from, new LoyaltyItemPicker(texts, std::move(menu), std::move(picked)));
    const QVariant value = co_await std::move(asking);
    if (!value.isValid()) co_return std::nullopt;
    // A radio row answers with a single text, DONE with a list. DONE with nothing ticked gives an
    // empty list, which differs from the no answer of a cancelled dialog.
    if (value.typeId() == QMetaType::QString) co_return QStringList{value.toString()};
    co_return value.toStringList();
}

LoyaltyItemPicker::Texts earnPickerTexts() {
    return {QStringLiteral("Which items earn a stamp?"),
            QStringLiteral("Usually the one thing regulars buy again and again — the tea, the coffee, the shawarma. "
                           "Add-ons and sizes of the same item all count."),
            true};
}

LoyaltyItemPicker::Texts rewardPickerTexts() {
    return {QStringLiteral("What do they get free?"),
            QStringLiteral("Pick FOOD, not another of the drink they already buy daily. Somebody on their second karak "
                           "of the day has no room for a third — but a free snack is a paid trial of your "
                           "higher-margin food, at about the same cost to you."),
            false};
}

QCoro::Task<std::optional<QStringList>> pickEarnItems(QWidget *from, std::vector<MenuItem> menu, QStringList picked) {
    co_return co_await LoyaltyItemPicker::choose(from, earnPickerTexts(), std::move(menu), std::move(picked));
}

QCoro::Task<std::optional<QString>> pickReward(QWidget *from, std::vector<MenuItem> menu,
                                               std::optional<QString> picked) {
    QStringList current;
    // The single choice is passed as a list of none or one, the form the shared picker takes.
    if (picked) current.append(*picked);
    const std::optional<QStringList> chosen =
        co_await LoyaltyItemPicker::choose(from, rewardPickerTexts(), std::move(menu), std::move(current));
    // No answer here means the dialog was left without a choice, not that the reward should be
    // cleared.
    if (!chosen || chosen->isEmpty()) co_return std::nullopt;
    co_return chosen->first();
}

}  // namespace features::loyalty
