/*
 * Builds the assistant chat and runs it: a question goes from the input or a chip into send, is
 * added as a row and posted through the chat services, and its answer is added and stored. Two
 * stacks choose what shows: the outer one the owner-only text or the chat, the inner one the empty
 * page or the list. messages_ and the message rows grow together through append and are emptied
 * together in clearChat. busy_ lets one question wait at a time. refreshAccess has to follow a
 * change of messages_, as the clear button depends on it.
 */
#include "features/assistant/ai_chat_screen.h"

#include "features/assistant/assistant_providers.h"
#include "core/utils/result.h"
#include "features/assistant/assistant_log.h"
#include "features/assistant/object_names.h"
#include "features/assistant/typing_dots.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/chips.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::assistant {

namespace {

QLabel *sparkleBadge(int side, bool round, QWidget *parent) {
    auto *badge = new QLabel(parent);
    badge->setFixedSize(side, side);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(lineIcon(LineIcon::sparkle, AppColors::neonGreen(), side * 3 / 5).pixmap(side * 3 / 5, side * 3 / 5));
    // Half the side as radius makes a circle; a quarter gives a rounded square, 6 px for the 26 px
    // badge.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(cssColor(AppColors::railIndicator()))
                             .arg(round ? side / 2 : side / 4));
    return badge;
}

QLabel *bubbleText(const ChatMessage &message, QWidget *parent) {
    auto *text = new QLabel(parent);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyTextStyle(text, AppTypography::bodyMedium());
    if (message.isUser()) {
        // The owner's own words are never read as markup.
        text->setTextFormat(Qt::PlainText);
        text->setText(message.text);
        text->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px; padding: 10px 12px;")
                                .arg(cssColor(AppColors::railIndicator())));
    } else {
        text->setTextFormat(Qt::RichText);
        // richify escapes the answer, so the tags that take effect are its own and this wrapper.
        // The line height sits in the markup because Qt style sheets have no property for it.
        text->setText(QStringLiteral("<div style=\"line-height:145%\">") + richify(message.text) +
                      QStringLiteral("</div>"));
        text->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 14px;"
                                           " padding: 10px 12px;")
                                .arg(cssColor(AppColors::background()), cssColor(AppColors::surfaceBorder())));
    }
    text->setMaximumWidth(560);
    return text;
}

// One row of the conversation: the owner's on the right, answers on the left after the avatar.
QWidget *messageRow(QWidget *content, bool mine, QWidget *parent) {
    // Adding content to the layout makes it a child of the row, so deleting the row, as clearChat
    // does, also frees the bubble and the avatar.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (mine) {
        layout->addStretch(1);
        layout->addWidget(content);
    } else {
        layout->addWidget(sparkleBadge(28, true, row), 0, Qt::AlignTop);
        layout->addWidget(content);
        layout->addStretch(1);
    }
    return row;
}

}  // namespace

AiChatScreen::AiChatScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refreshAccess(); }, container)) {
    // Set before the page bar is made, which gets objectName() as an argument.
    setObjectName(names::aiChat);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new PageBar(QStringLiteral("AI Assistant"), objectName(), this);
    clear_ = new QToolButton(bar);
    clear_->setObjectName(names::clear);
    clear_->setIcon(lineIcon(LineIcon::deleteOutline, AppColors::textSecondary(), 22));
    clear_->setIconSize(QSize(22, 22));
    clear_->setMinimumSize(44, 44);
    clear_->setAutoRaise(true);
    clear_->setToolTip(QStringLiteral("Clear chat"));
    connect(clear_, &QToolButton::clicked, this, [this] { clearChat(); });
    bar->addAction(clear_);
    outer->addWidget(bar);

    // Page 0 is the owner-only text and page 1 the chat; refreshAccess picks by these numbers, so
    // the order of the addWidget calls matters.
    access_ = new QStackedWidget(this);
    QLabel *ownerOnly = styledLabel(kOwnerOnly, AppTypography::bodyLarge());
    ownerOnly->setObjectName(names::ownerOnly);
    ownerOnly->setWordWrap(true);
    ownerOnly->setAlignment(Qt::AlignCenter);
    ownerOnly->setContentsMargins(24, 24, 24, 24);
    access_->addWidget(ownerOnly);

    auto *chat = new QWidget;
    auto *column = new QVBoxLayout(chat);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(8);
    auto *who = new QHBoxLayout;
    who->setContentsMargins(16, 8, 16, 0);
    who->setSpacing(8);
    who->addWidget(sparkleBadge(26, false, chat));
    QLabel *subtitle = styledLabel(QStringLiteral("This restaurant only · owner login"), AppTypography::bodySmall(), chat);
    subtitle->setObjectName(names::subtitle);
    subtitle->setProperty("tone", QStringLiteral("muted"));
    who->addWidget(subtitle, 1);
    column->addLayout(who);

    // Page 0 is the empty greeting and page 1 the message list; clearChat and append switch by
    // number.
    conversation_ = new QStackedWidget(chat);
    auto *empty = new QWidget;
    empty->setObjectName(names::empty);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(sparkleBadge(64, true, empty), 0, Qt::AlignHCenter);
    QLabel *ask = styledLabel(QStringLiteral("Ask me anything about this restaurant"), AppTypography::headingSmall(), empty);
    ask->setAlignment(Qt::AlignCenter);
    ask->setWordWrap(true);
    emptyColumn->addWidget(ask);
    for (const QString &line : {QStringLiteral("Sales · shifts · bills · stock · credit · predictions"),
                                QStringLiteral("English, தமிழ், Tanglish — எப்படி வேணும்னாலும் கேளுங்க")}) {
        QLabel *topics = styledLabel(line, AppTypography::bodySmall(), empty);
        topics->setAlignment(Qt::AlignCenter);
        topics->setWordWrap(true);
        topics->setProperty("tone", QStringLiteral("muted"));
        emptyColumn->addWidget(topics);
    }
    // The Tamil words need a face that has them.
    emptyColumn->itemAt(emptyColumn->count() - 1)->widget()->setStyleSheet(
        QStringLiteral("font-family: \"Noto Sans Tamil\", \"%1\";").arg(AppTypography::textFamily()));
    emptyColumn->addStretch(2);
    conversation_->addWidget(empty);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(names::list);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *listHolder = new QWidget;
    rows_ = new QVBoxLayout(listHolder);
    rows_->setContentsMargins(16, 8, 16, 8);
    rows_->setSpacing(10);
    auto *dots = new TypingDots;
    auto *dotsBubble = new QWidget;
    auto *dotsLayout = new QHBoxLayout(dotsBubble);
    dotsLayout->setContentsMargins(12, 10, 12, 10);
    dotsLayout->addWidget(dots);
    dotsBubble->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 14px;")
                                  .arg(cssColor(AppColors::background()), cssColor(AppColors::surfaceBorder())));
    typing_ = messageRow(dotsBubble, false, listHolder);
    typing_->setObjectName(names::typing);
    typing_->hide();
    // The typing row and the stretch stay the last two items of rows_. append inserts in front of
    // them by count() - 2 and clearChat stops at two, so another fixed item here would need both
    // changed.
    rows_->addWidget(typing_);
    rows_->addStretch(1);
    scroll_->setWidget(listHolder);
    conversation_->addWidget(scroll_);
    column->addWidget(conversation_, 1);

    auto *chipScroll = new QScrollArea(chat);
    chipScroll->setObjectName(names::chips);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setProperty("scrollsSideways", true);  // a strip of suggestions, read across
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(52);
    auto *chipStrip = new QWidget;
    auto *chipRow = new QHBoxLayout(chipStrip);
    chipRow->setContentsMargins(16, 0, 16, 0);
    chipRow->setSpacing(8);
    for (int i = 0; i < suggestionChips().size(); ++i) {
        const QString question = suggestionChips().at(i);
        auto *chip = new Chip(question, std::nullopt, chipStrip);
        chip->setCheckable(false);
        chip->setObjectName(names::chipPrefix + QString::number(i));
        connect(chip, &QPushButton::clicked, this, [this, question] { send(question); });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    chipScroll->setWidget(chipStrip);
    // The scroll area, not the strip inside it, so showBusy hides the whole band and its height
    // goes to the conversation.
    chips_ = chipScroll;
    column->addWidget(chips_);

    auto *composer = new QHBoxLayout;
    composer->setContentsMargins(16, 0, 16, 0);
    composer->setSpacing(10);
    input_ = new QLineEdit(chat);
    input_->setObjectName(names::input);
    input_->setPlaceholderText(QStringLiteral("Ask anything… sales, stock, shift, bill no…"));
    input_->setMinimumHeight(46);
    connect(input_, &QLineEdit::returnPressed, this, [this] { send(input_->text()); });
    composer->addWidget(input_, 1);
    send_ = new QToolButton(chat);
    send_->setObjectName(names::send);
    send_->setFixedSize(46, 46);
    send_->setIconSize(QSize(22, 22));
    send_->setToolTip(QStringLiteral("Send"));
    connect(send_, &QToolButton::clicked, this, [this] { send(input_->text()); });
    composer->addWidget(send_);
    column->addLayout(composer);
    access_->addWidget(inPageColumn(chat));
    outer->addWidget(access_, 1);

    const ChatServices services = watcher_->read(chatServicesProvider);
    // The key is set once for the life of the screen, so persist writes to the entry that restore
    // read. Each function is tested first because calling an empty std::function throws.
    cacheKey_ = chatCacheKey(services.restaurantUid ? services.restaurantUid() : std::nullopt,
                             services.businessId ? services.businessId() : std::nullopt);
    // Gives the send button its first icon and colours, which are set nowhere else.
    showBusy();
    // refreshAccess uses access_ and clear_, so the watcher is run once both exist.
    watcher_->rebuild();
    restore();
}

void AiChatScreen::refreshAccess() {
    // Watched, not read, so a change of the session's role while the screen is open switches the
    // page. messages_ is not watched; the methods that change it call refreshAccess afterwards.
    const bool owner = watcher_->watch(chatIsOwnerProvider);
    access_->setCurrentIndex(owner ? 1 : 0);
    clear_->setVisible(owner && !messages_.empty());
}

void AiChatScreen::restore() {
    const ChatServices services = watcher_->read(chatServicesProvider);
    // The read runs as a task, so the chat starts on its empty page; a history with entries turns
    // it to the list through append.
    widgets::start(this, QStringLiteral("Assistant"), [this, services]() -> QCoro::Task<> {
        QString json;
        try {
            json = co_await widgets::bound(this, services.readHistory(cacheKey_));
        } catch (const widgets::WidgetGone &) {
            // Passed on, as the handler below would otherwise take a closed screen for an
            // unreadable history.
            throw;
        } catch (...) {
            co_return;  // an unreadable history starts an empty conversation
        }
        const Conversation stored = historyFromJson(json);
        for (const ChatMessage &m : stored) append(m);
        refreshAccess();
        jumpToEnd();
    });
}

void AiChatScreen::persist() {
    const ChatServices services = watcher_->read(chatServicesProvider);
    // Made before the task starts, so later messages do not change what this write stores.
    const QString json = historyJson(messages_);
    // The task captures copies and not this, so it needs nothing from the screen while it writes.
    widgets::start(this, QStringLiteral("Assistant"), [services, key = cacheKey_, json]() -> QCoro::Task<> {
        try {
            auto writing = services.writeHistory(key, json);
            co_await writing;
        } catch (...) {
            // A history that cannot be stored is only lost for the next visit.
            assistantLog(QStringLiteral("history not stored: %1").arg(utils::currentCause()));
        }
    });
}

void AiChatScreen::clearChat() {
    messages_.clear();
    // Takes the message rows from the top until the typing row and the stretch are left. takeAt
    // hands over the layout item, which does not own its widget, so both are deleted.
    while (rows_->count() > 2) {
        QLayoutItem *item = rows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    conversation_->setCurrentIndex(0);
    refreshAccess();
    // Stores the empty list as "[]", so the chat also opens empty at the next visit.
    persist();
}

void AiChatScreen::append(const ChatMessage &message) {
    // Taken before the push, so the first message is number 0 and the label's name matches its
    // place in messages_.
    const int index = int(messages_.size());
    messages_.push_back(message);
    QLabel *text = bubbleText(message, scroll_->widget());
    text->setObjectName(names::messagePrefix + QString::number(index));
    // Before the typing row and the closing stretch.
    rows_->insertWidget(rows_->count() - 2, messageRow(text, message.isUser(), scroll_->widget()));
    conversation_->setCurrentIndex(1);
}

void AiChatScreen::showBusy() {
    // The dots and the chips take turns: while a question waits the suggestions go, as send would
    // ignore a click on them.
    typing_->setVisible(busy_);
    chips_->setVisible(!busy_);
    send_->setEnabled(!busy_);
    send_->setIcon(lineIcon(LineIcon::send, busy_ ? AppColors::textMuted() : AppColors::background(), 22));
    send_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 23px; border: none; }")
                             .arg(cssColor(busy_ ? AppColors::surfaceLight() : AppColors::neonGreen())));
}

void AiChatScreen::send(const QString &text) {
    const QString question = text.trimmed();
    // The Return key and direct callers get here even when the send button is disabled, so the
    // busy test belongs here and not just on the button.
    if (question.isEmpty() || busy_) return;
    input_->clear();
    append(ChatMessage{QStringLiteral("user"), question});
    busy_ = true;
    showBusy();
    refreshAccess();
    jumpToEnd();
    const ChatServices services = watcher_->read(chatServicesProvider);
    // append has run already, so the new question is the last of the messages in the body.
    const QByteArray body = chatRequestBody(services.restaurantUid ? services.restaurantUid().value_or(QString()) : QString(),
                                            services.businessId ? services.businessId().value_or(QString()) : QString(),
                                            messages_);
    widgets::start(this, QStringLiteral("Assistant"), [this, services, body]() -> QCoro::Task<> {
        // ask reports its failures as a ChatAnswer, so the lines below also run after a lost
        // connection and free the screen for the next question.
        const ChatAnswer answer = co_await widgets::bound(this, services.ask(body));
        append(ChatMessage{QStringLiteral("assistant"), answerText(answer)});
        busy_ = false;
        showBusy();
        refreshAccess();
        jumpToEnd();
        // One write covers question and answer; the question was not stored when it was asked.
        persist();
    });
}

void AiChatScreen::jumpToEnd() {
    // Waits for the next turn of the event loop, since the rows just added have no layout yet and
    // the scroll bar's maximum is still the old one. With this as context, the call is dropped if
    // the screen is gone.
    QTimer::singleShot(0, this, [this] {
        // False on the empty page and behind the owner-only text, where there is nothing to
        // scroll.
        if (!scroll_->isVisible()) return;
        QScrollBar *bar = scroll_->verticalScrollBar();
        auto *slide = new QPropertyAnimation(bar, "value", this);
        slide->setDuration(250);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setEndValue(bar->maximum());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

}  // namespace features::assistant
