/*
 * Mirrors the cart and the voice note in a dialog whose widgets are built once, with empty labels,
 * and then filled by refresh() from the watched providers. Taps on a line's buttons change the
 * cart through the cartProvider notifier, not the labels, so the providers stay the one source of
 * what is shown. Card i stands for cart line i, and the handlers look that line up again at the
 * moment of the tap. confirm() sends the order in a coroutine, with saving_ as the lock that turns
 * away a second confirm, a tab request or a cancel until the result is in.
 */
#include "features/waiter_tablet/order/cart_review_sheet.h"

#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/menu_item_image.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/region_provider.h"
#include "features/waiter/notes/add_note_dialog.h"
#include "features/waiter/notes/note_presets.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/taking/cart_confirm.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "features/waiter_tablet/widgets/tab_parts.h"
#include "features/waiter_tablet/widgets/veg_mark.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

// Makes the square minus and plus buttons of a line. The fixed 44 by 44 size keeps both the same
// width whatever glyph they carry, so the quantity between them does not shift.
QPushButton *stepButton(const QString &text, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:12px;"
                                         "font-size:18px;font-weight:700;}")
                              .arg(AppColors::surfaceLight().name(), AppColors::textPrimary().name()));
    return button;
}

}  // namespace

// Builds the fixed frame from top to bottom: header, voice banner, empty notice, scrolling lines,
// totals and buttons. The texts that depend on state start empty. The watcher is created last,
// because refresh() writes to the widgets made here, while the button lambdas may name watcher_
// earlier since they run only on a tap.
CartReviewSheet::CartReviewSheet(state::ProviderContainer &container, int64_t table, int64_t seat)
    : DialogRoute(QString(), true), table_(table), seat_(seat) {
    setObjectName(names::kCartReview);
    setMaxWidth(560);
    // The base dialog's own title is hidden because the header below brings an icon, two lines of
    // text and a close button.
    titleLabel()->hide();

    auto *header = new QHBoxLayout;
    header->addWidget(Icon::label(Icon::receiptLong, AppColors::neonGreen(), 28), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    title_ = styledLabel(QString(), AppTypography::headingMedium());
    title_->setObjectName(names::kCartReviewTitle);
    subtitle_ = styledLabel(QString(), AppTypography::bodySmall());
    subtitle_->setObjectName(names::kCartReviewSubtitle);
    subtitle_->setProperty("tone", QStringLiteral("secondary"));
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    auto *closeButton = new IconButton(Icon::close, QStringLiteral("Close"), [this] { close(); });
    closeButton->setObjectName(names::kCartReviewClose);
    header->addWidget(closeButton, 0, Qt::AlignTop);
    body()->addLayout(header);

    voice_ = new QFrame;
    voice_->setObjectName(names::kCartReviewVoice);
    const QColor tint = tinted(AppColors::neonGreen(), 0x1F);
    // In a style sheet selector an unescaped dot would start a class name, so the dot of the
    // object name is escaped. The rule applies only while this spelling matches
    // names::kCartReviewVoice. Naming the frame also keeps the tint off the labels inside it,
    // which are QFrames too.
    voice_->setStyleSheet(QStringLiteral("QFrame#cartReview\\.voice{background:%1;border-radius:12px;}")
                              .arg(cssColor(tint)));
    auto *voiceLayout = new QVBoxLayout(voice_);
    voiceTitle_ = styledLabel(QString(), AppTypography::label());
    voiceLine_ = styledLabel(QString(), AppTypography::bodySmall());
    voiceLine_->setWordWrap(true);
    auto *voiceHead = new QHBoxLayout;
    voiceHead->setSpacing(6);
    voiceHead->addWidget(Icon::label(Icon::mic, AppColors::neonGreen(), 18));
    voiceHead->addWidget(voiceTitle_, 1);
    voiceLayout->addLayout(voiceHead);
    voiceLayout->addWidget(voiceLine_);
    body()->addWidget(voice_);

    empty_ = styledLabel(QStringLiteral("Cart is empty"), AppTypography::bodyMedium());
    empty_->setObjectName(names::kCartReviewEmpty);
    empty_->setAlignment(Qt::AlignCenter);
    body()->addWidget(empty_);

    auto *list = new QWidget;
    lines_ = new QVBoxLayout(list);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(8);
    // The stretch stays the last item of the column and pushes a short list to the top. refresh()
    // relies on it when it inserts new cards at count() - 1.
    lines_->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the horizontal bar off, a line has to fit the width of the sheet, which is why names
    // are elided and prices and notes may wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->setMinimumHeight(160);
    body()->addWidget(scroll, 1);

    // Adds one caption and value row to the body. The value label is handed back through the
    // pointer so that refresh() can write the amount later; the caption is not kept, as it does
    // not change.
    auto totalRow = [this](const QString &label, QLabel **value, const TextStyle &style) {
        auto *row = new QHBoxLayout;
        row->addWidget(styledLabel(label, style));
        row->addStretch(1);
        *value = styledLabel(QString(), style);
        row->addWidget(*value);
        body()->addLayout(row);
    };
    totalRow(QStringLiteral("Subtotal"), &subtotal_, AppTypography::bodyMedium());
    totalRow(QStringLiteral("Total"), &total_, AppTypography::headingSmall());
    total_->setObjectName(names::kCartReviewTotal);

    confirm_ = withIcon(AppButton::primary(QStringLiteral("CONFIRM ORDER"), [this] { confirm(); }), Icon::check);
    confirm_->setObjectName(names::kCartReviewConfirm);
    confirm_->setFillWidth();
    body()->addWidget(confirm_);
    lower_ = new QGridLayout;
    // Tab 0 is the item menu and tab 1 the voice tab, the same numbers the bottom bar uses in
    // tabRequested().
    addItems_ = AppButton::outlined(QStringLiteral("Add Items"), [this] { requestTab(0); });
    addItems_->setObjectName(names::kCartReviewAddItems);
    addVoice_ = AppButton::outlined(QStringLiteral("Add Voice"), [this] { requestTab(1); });
    addVoice_->setObjectName(names::kCartReviewAddVoice);
    // Cancel drops the cart as well as the sheet, unlike the close button in the header, which
    // leaves the cart as it is. It does nothing while an order is being sent, so the cart is not
    // emptied under a running save.
    cancel_ = AppButton::outlined(QStringLiteral("Cancel"), [this] {
        if (saving_) return;
        watcher_->notifier(cartProvider).clear();
        close();
    });
    cancel_->setObjectName(names::kCartReviewCancel);
    body()->addLayout(lower_);
    placeLowerButtons();
    QLabel *footer = styledLabel(QStringLiteral("Zerbano POS · Table %1").arg(table_), AppTypography::bodySmall());
    footer->setAlignment(Qt::AlignCenter);
    footer->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(footer);

    // refresh() is the watcher's callback, and the explicit rebuild() gives the sheet its first
    // content.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

// A new width can change whether the lower buttons fit in one row, so the placement is checked
// again after the base class has handled the resize.
void CartReviewSheet::resizeEvent(QResizeEvent *event) {
    DialogRoute::resizeEvent(event);
    placeLowerButtons();
}

// Works out which grid the buttons need and rebuilds it only when that differs from lowerLayout_.
// Both refresh() and resizeEvent() call it often, and the early return spares them from touching
// the grid without need.
void CartReviewSheet::placeLowerButtons() {
    // isHidden() reads the button's own state, whereas isVisible() would also be false while the
    // sheet as a whole is not on screen.
    const bool voice = !addVoice_->isHidden();
    std::vector<AppButton *> shown{addItems_};
    if (voice) shown.push_back(addVoice_);
    shown.push_back(cancel_);
    int needed = 0;
    // Each button counts with 12 pixels of room on top of its natural width. Hints of 120, 120 and
    // 100 give 132 + 132 + 112 = 376, so a width of 376 still takes one row and 375 does not.
    for (AppButton *button : shown) needed += button->sizeHint().width() + 12;
    // The confirm button fills the body's width, so it measures the room the row really has.
    // Before the first layout pass it may have no width, and the sheet's own width stands in.
    const int available = confirm_->width() > 0 ? confirm_->width() : width();
    // Packs the row count and the presence of Add Voice into one number: 2 is two buttons in a
    // row, 3 is three in a row, and 5 is three with Cancel below. None of these is 0, the starting
    // value of lowerLayout_, so the first call places the buttons.
    const int layout = (needed <= available || !voice ? 1 : 2) * 2 + (voice ? 1 : 0);
    if (layout == lowerLayout_) return;
    lowerLayout_ = layout;
    // removeWidget() only takes a button out of the grid and neither hides nor deletes it.
    // Clearing the grid first keeps Cancel from staying in the cell of the former placement.
    for (AppButton *button : {addItems_, addVoice_, cancel_}) lower_->removeWidget(button);
    lower_->addWidget(addItems_, 0, 0);
    if (voice) lower_->addWidget(addVoice_, 0, 1);
    if (needed <= available || !voice)
        lower_->addWidget(cancel_, 0, voice ? 2 : 1);
    else
        lower_->addWidget(cancel_, 1, 0, 1, 2);
}

// Creates the sheet and puts it on the overlay host found from the given widget. That lookup must
// find a host, since the result is used directly. The returned pointer lets the caller reach the
// sheet, for example to ask saving().
CartReviewSheet *CartReviewSheet::open(QWidget *from, state::ProviderContainer &container, int64_t table,
                                       int64_t seat) {
    auto *sheet = new CartReviewSheet(container, table, seat);
    OverlayHost::of(from)->push(sheet);
    return sheet;
}

// Builds an empty card for a position in the cart, not for a certain item. The index is baked into
// the object names and the handlers, while the content comes from fillLine(), so one card can show
// different items over time.
CartReviewSheet::LineRow CartReviewSheet::makeLine(int index) {
    LineRow row;
    auto *card = new QFrame;
    card->setObjectName(names::reviewLine(index));
    // The dots of the object name are escaped for the selector, and the name keeps the background
    // on this card instead of on the frames and labels within it.
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:12px;}")
                            .arg(QString(names::reviewLine(index)).replace(QLatin1Char('.'), QStringLiteral("\\.")),
                                 AppColors::surface().name()));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 8, 10, 8);
    auto *top = new QHBoxLayout;
    // Only a holder of fixed size; fillLine() puts the photo or icon in it as a child and swaps
    // that child when the picture changes.
    row.thumb = new QWidget(card);
    row.thumb->setFixedSize(54, 54);
    top->addWidget(row.thumb, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    row.vegMark = new VegMark(card);
    nameRow->addWidget(row.vegMark);
    auto *name = new ElidedLabel(QString(), card);  // one line, cut with an ellipsis
    applyTextStyle(name, AppTypography::bodyLarge());
    row.name = name;
    nameRow->addWidget(row.name, 1);
    row.price = styledLabel(QString(), AppTypography::bodySmall(), card);
    row.price->setWordWrap(true);  // "AED 32 × 2 = AED 64" takes two lines on a phone, the steppers keep their room
    texts->addLayout(nameRow);
    texts->addWidget(row.price);
    top->addLayout(texts, 1);
    QPushButton *minus = stepButton(QStringLiteral("−"), names::reviewMinus(index), card);
    row.quantity = styledLabel(QString(), AppTypography::headingSmall(), card);
    // A minimum width keeps the plus button in place when the quantity grows from one digit to
    // two.
    row.quantity->setMinimumWidth(28);
    row.quantity->setAlignment(Qt::AlignCenter);
    QPushButton *plus = stepButton(QStringLiteral("+"), names::reviewPlus(index), card);
    top->addWidget(minus);
    top->addWidget(row.quantity);
    top->addWidget(plus);
    layout->addLayout(top);
    auto *noteButton = new QPushButton(card);
    noteButton->setObjectName(names::reviewNote(index));
    noteButton->setMinimumHeight(44);
    noteButton->setFlat(true);
    noteButton->setCursor(Qt::PointingHandCursor);
    auto *noteLayout = new QHBoxLayout(noteButton);
    noteLayout->setContentsMargins(4, 0, 4, 0);
    row.noteIcon = Icon::label(Icon::eventNote, AppColors::textSecondary(), 16, noteButton);
    // The icons and the note lie on top of the button. Letting mouse events pass through them
    // makes a tap anywhere on the row count as a click on the button itself.
    row.noteIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    noteLayout->addWidget(row.noteIcon);
    row.note = styledLabel(QString(), AppTypography::bodySmall(), noteButton);
    // A note is free text. Plain format shows characters such as < and & as typed, where QLabel's
    // automatic detection could read them as markup.
    row.note->setTextFormat(Qt::PlainText);
    row.note->setWordWrap(true);  // a long note takes a second line instead of being cut
    row.note->setAttribute(Qt::WA_TransparentForMouseEvents);
    noteLayout->addWidget(row.note, 1);
    row.editIcon = Icon::label(Icon::edit, AppColors::textSecondary(), 16, noteButton);
    row.editIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    noteLayout->addWidget(row.editIcon);
    layout->addWidget(noteButton);
    row.card = card;

    // The cart may have become shorter since the card was filled, so a position past its end is
    // ignored. The line is copied before the notifier runs, because the notifier changes the very
    // cart the reference was read from. Item id, note and variation together identify the line:
    // the same dish with another note is a different line.
    connect(minus, &QPushButton::clicked, this, [this, index] {
        const Cart &cart = watcher_->read(cartProvider);
        if (index >= int(cart.size())) return;
        const CartItem line = cart[std::size_t(index)];
        watcher_->notifier(cartProvider).remove(line.menuItemId, line.note, line.variationName);
    });
    connect(plus, &QPushButton::clicked, this, [this, index] {
        const Cart &cart = watcher_->read(cartProvider);
        if (index >= int(cart.size())) return;
        const CartItem line = cart[std::size_t(index)];
        watcher_->notifier(cartProvider).increment(line.menuItemId, line.note, line.variationName);
    });
    connect(noteButton, &QPushButton::clicked, this, [this, index] { editNote(index); });
    return row;
}

// Writes one cart line into the card at the same position. The row must exist already, so
// refresh() matches the number of cards to the cart before it calls this. The unit price comes
// from the caller, as it depends on the order type and the menu.
void CartReviewSheet::fillLine(int index, const CartItem &line, double unitPrice) {
    LineRow &row = rows_[std::size_t(index)];
    const RegionConfig &region = *watcher_->read(regionProvider);
    const QColor vegColour = line.isVeg ? AppColors::veg() : AppColors::error();
    row.vegMark->setVeg(line.isVeg);
    // Names the picture the line needs: its image path, or one of two words for the icons. A
    // missing path and an empty one are treated alike.
    const QString picture = line.imagePath && !line.imagePath->isEmpty() ? *line.imagePath
                            : line.isVeg                                ? QStringLiteral("veg")
                                                                        : QStringLiteral("other");
    // Labels are cheap to rewrite, but the picture is replaced only when its key changes, so
    // tapping plus does not build the image anew. A new row has no key yet and therefore gets its
    // picture on the first fill.
    if (row.thumbFor != picture) {
        row.thumbFor = picture;
        qDeleteAll(row.thumb->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        QWidget *shown = nullptr;
        if (line.imagePath && !line.imagePath->isEmpty()) {
            shown = new MenuItemImage(*line.imagePath, 54, 54, row.thumb);
        } else {
            auto *icon = new QLabel(Icon::glyph(line.isVeg ? Icon::eco : Icon::restaurant), row.thumb);
            icon->setFont(Icon::font(26));
            icon->setAlignment(Qt::AlignCenter);
            QColor tint = vegColour;
            tint.setAlphaF(0.12f);
            // The tint is written with HexArgb because the plain name() leaves out the alpha,
            // which would turn the 12 percent wash into a solid block behind an icon of the same
            // colour.
            icon->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:10px;%3}")
                                    .arg(tint.name(QColor::HexArgb), vegColour.name(), Icon::css(26)));
            shown = icon;
        }
        // The holder has no layout, so the child is placed by hand. It also needs show(), since a
        // child added to a widget that is already visible stays hidden until it is shown.
        shown->setGeometry(0, 0, 54, 54);
        shown->show();
    }
    static_cast<ElidedLabel *>(row.name)->setFullText(line.displayName());
    // The line amount is worked out from the unit price before formatting: 15 with a quantity of 3
    // gives 45. Both amounts take their format from the region.
    row.price->setText(QStringLiteral("%1 × %2 = %3")
                           .arg(wholeAmount(region, unitPrice))
                           .arg(line.quantity)
                           .arg(wholeAmount(region, unitPrice * double(line.quantity))));
    row.quantity->setText(QString::number(line.quantity));
    // Without a note the row invites one and shows the note icon in front. With a note it lists
    // the tokens, a preset by its display text and anything else as typed, and shows the edit icon
    // behind them.
    const std::optional<QString> note = normalisedNote(line.note);
    if (note) {
        QStringList chips;
        for (const waiter::ParsedNoteToken &token : waiter::parseNoteTokens(*note))
            chips.push_back(token.preset ? token.preset->display() : token.text);
        row.note->setText(chips.join(QStringLiteral("  ·  ")));
    } else {
        row.note->setText(QStringLiteral("Add note…"));
    }
    row.noteIcon->setVisible(!note);
    row.editIcon->setVisible(note.has_value());
}

// Brings the whole sheet in line with the providers and saving_. It may run at any time and as
// often as needed, since it rewrites texts and states in place and only adds or removes the cards
// that differ in number.
void CartReviewSheet::refresh() {
    const Cart &cart = watcher_->watch(cartProvider);
    const double total = watcher_->watch(cartTotalProvider);
    const OrderType type = watcher_->watch(orderContextProvider).orderType;
    const menu::MenuItems &menu = watcher_->watch(waiterMenuItemsProvider);
    const auto &voicePath = watcher_->watch(voiceRecordingPathProvider);
    const auto &voiceMs = watcher_->watch(voiceRecordingDurationMsProvider);
    const ReviewTexts texts = reviewTexts(cart.empty(), voicePath, voiceMs);
    title_->setText(texts.title);
    subtitle_->setText(texts.subtitle);
    voice_->setVisible(!texts.bannerTitle.isEmpty());
    voiceTitle_->setText(texts.bannerTitle);
    voiceLine_->setText(texts.bannerLine);
    empty_->setVisible(texts.nothingToSend);

    // Cards are dropped from the end, whichever line left the cart. If the first of three lines
    // goes, the third card is deleted and the other two are refilled with the lines that moved up.
    // Deleting a card takes its child widgets with it.
    while (int(rows_.size()) > int(cart.size())) {
        delete rows_.back().card;
        rows_.pop_back();
    }
    while (rows_.size() < cart.size()) {
        // The new card gets the next free position as its index, which is what keeps rows_[i] and
        // cart[i] together. With two cards and the stretch in the column, count() is 3 and the
        // card goes in at 2, above the stretch.
        rows_.push_back(makeLine(int(rows_.size())));
        lines_->insertWidget(lines_->count() - 1, rows_.back().card);
    }
    for (int i = 0; i < int(cart.size()); ++i)
        fillLine(i, cart[std::size_t(i)], cartLineUnitPrice(cart[std::size_t(i)], type, menu));

    const RegionConfig &region = *watcher_->watch(regionProvider);
    subtotal_->setText(wholeAmount(region, total));
    total_->setText(wholeAmount(region, total));
    // Needs both something to send and no save under way. The same flag drives the loading look,
    // so confirm() only has to set saving_ and call refresh().
    confirm_->setEnabled(!texts.nothingToSend && !saving_);
    confirm_->setLoading(saving_);
    addItems_->setEnabled(!saving_);
    addVoice_->setEnabled(!saving_);
    // Add Voice goes away once a voice note exists. Its visibility must be set before
    // placeLowerButtons(), which reads it to choose the grid.
    addVoice_->setVisible(!hasVoiceNote(voicePath));
    placeLowerButtons();
    cancel_->setEnabled(!saving_);
}

// Leaves the wanted tab in a provider instead of calling a screen, then closes, so the sheet need
// not know who shows the tabs. The request is ignored during a save, when the sheet must stay to
// report the result.
void CartReviewSheet::requestTab(int tab) {
    if (saving_) return;
    watcher_->notifier(requestedOrderTabProvider).setState(tab);
    close();
}

// Looks up the instructions of the category the item belongs to and offers them in the note
// dialog. If the item or its category is not found the list stays empty and the dialog opens all
// the same.
void CartReviewSheet::editNote(int index) {
    const Cart &cart = watcher_->read(cartProvider);
    if (index >= int(cart.size())) return;
    const CartItem line = cart[std::size_t(index)];
    QStringList instructions;
    for (const MenuItem &item : watcher_->read(waiterMenuItemsProvider)) {
        if (item.id != line.menuItemId) continue;
        for (const Category &category : watcher_->read(waiterCategoriesProvider))
            if (category.id == item.categoryId) instructions = category.instructions;
    }
    // The line and the instructions are captured by value, because editNote() has returned and the
    // cart may have changed by the time the dialog is answered.
    widgets::start(this, QStringLiteral("Waiter"), [this, line, instructions]() -> QCoro::Task<> {
        auto asking = waiter::AddNoteDialog::show(this, instructions, line.note, line.name);
        const std::optional<QString> note = co_await widgets::bound(this, std::move(asking));
        // No value means the dialog gave no answer, and the note stays. An empty string is an
        // answer and is passed on.
        if (!note) co_return;
        // The old note goes along with the id and the variation, as it is part of what identifies
        // the line to change.
        watcher_->notifier(cartProvider).updateNote(line.menuItemId, line.note, *note, line.variationName);
    });
}

// Checks that there is something to send, locks the sheet and starts the save. It is public and
// can be called without the button, so it repeats the conditions that refresh() uses to enable
// that button. The duration is passed as nullopt because only nothingToSend is used here.
void CartReviewSheet::confirm() {
    if (saving_) return;
    const Cart &cart = watcher_->read(cartProvider);
    if (reviewTexts(cart.empty(), watcher_->read(voiceRecordingPathProvider), std::nullopt).nothingToSend) return;
    // The lock is set before refresh(), which then disables the buttons, and before the coroutine
    // starts, so a second tap finds it already taken.
    saving_ = true;
    refresh();
    widgets::start(this, QStringLiteral("Waiter"), [this]() -> QCoro::Task<> {
        state::ProviderContainer &container = watcher_->container();
        const OrderGateway gateway = container.read(orderGatewayProvider);
        // The draft is read before the wait begins, so what is sent is the cart as it stood when
        // the order was confirmed.
        auto confirming = confirmOrder(gateway, readOrderDraft(container, table_, seat_), DateTime::now());
        const ConfirmOutcome outcome = co_await widgets::bound(this, std::move(confirming));
        // Any result other than sent unlocks the sheet and shows the message for five seconds.
        // applySentOrder() is not reached, so the waiter can try again from the same sheet.
        if (outcome.kind != ConfirmOutcome::Kind::sent) {
            saving_ = false;
            refresh();
            if (SnackBarHost *host = SnackBarHost::of(this))
                host->show(SnackBarMessage{outcome.message, 5'000, SnackBarMessage::Tone::error});
            co_return;
        }
        // Runs only for an order that was sent. saving_ is left true on this path, which keeps the
        // confirm button locked while the next screen opens and the sheet closes.
        applySentOrder(container, outcome);
        if (Navigator *navigator = rootNavigator()) navigator->pushReplacement(outcome.address);
        close();
    });
}

}  // namespace features::waiter_tablet
