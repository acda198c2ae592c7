/*
 * Provides the frame shared by the close history pages, the cards that fill it and a few helpers
 * for them. The page holds a spinner, an empty text and a scrolling list, and each show method
 * sets the visibility of all three, so one is on view at a time. Callers put their cards into
 * rows() first and then call showRows(), which names them by position. historyKey and
 * paintVariance serve the code that builds those rows.
 */
#include "features/dayclose/widgets/history_page.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/price_text.h"
#include "core/widgets/route.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"
#include "features/dayclose/close_history_model.h"
#include "features/dayclose/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::dayclose {

HistoryPage::HistoryPage(const QString &name, const QString &title, QWidget *parent) : QWidget(parent), name_(name) {
    setObjectName(name);
    setProperty("page", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageBar(title, name, this));

    spinner_ = new Spinner(32);
    spinner_->setObjectName(names::historyLoading(name));
    // This stretch and the one at the end centre the spinner or the empty text. Once the list
    // shows, its factor of 1000 against 1 for each stretch gives it nearly the whole height.
    column->addStretch(1);
    column->addWidget(spinner_, 0, Qt::AlignCenter);
    empty_ = styledLabel(QString(), AppTypography::bodyLarge());
    empty_->setObjectName(names::historyEmpty(name));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(empty_);

    auto *scroll = new ScrollPage;
    scroll->widget()->setProperty("page", true);
    list_ = scroll;
    rows_ = scroll->column();
    rows_->setSpacing(10);
    // Keeps a few cards together at the top; rows have to be inserted before it.
    rows_->addStretch(1);
    column->addWidget(list_, 1000);
    column->addStretch(1);
    showLoading();
}

void HistoryPage::showLoading() {
    spinner_->show();
    empty_->hide();
    list_->hide();
}

void HistoryPage::showEmpty(const QString &text) {
    spinner_->hide();
    empty_->setText(text);
    empty_->show();
    list_->hide();
}

// Positions shift when records come or go, so the names are set again on each call, which must
// follow the change to the rows. The trailing stretch has no widget and is skipped.
void HistoryPage::showRows() {
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget *row = rows_->itemAt(i)->widget()) row->setObjectName(names::historyRow(name_, i));
    spinner_->hide();
    empty_->hide();
    list_->show();
}

// Asks isHidden and not isVisible, because isVisible is also false while a parent is not on
// screen. A reload in that state would otherwise swap existing rows for the spinner.
bool HistoryPage::showingRows() const {
    return !list_->isHidden();
}

// Three records with the id "A" get "A", "A#2" and "A#3". The loop goes on past suffixed keys that
// are already taken. The numbers follow the order of the calls, so `used` must start empty for
// each listing.
QString historyKey(const QString &id, QSet<QString> &used) {
    QString key = id;
    for (int n = 2; used.contains(key); ++n) key = id + QStringLiteral("#%1").arg(n);
    used.insert(key);
    return key;
}

void paintVariance(QLabel *label, VarianceTone tone) {
    // Meaningful colours of the histories: balanced, over, short.
    const QColor c = tone == VarianceTone::balanced ? AppColors::neonGreen()
                     : tone == VarianceTone::over   ? AppColors::cardBlue()
                                                    : AppColors::error();
    // Replaces whatever style sheet the label had.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
}

// The title and status widgets are handed over: the layouts give them the card as parent.
// `compact` changes only the font of the amount here; a caller adapts its own title.
AppCard *historyRow(Icon::Name icon, QWidget *title, const QString &subtitle, double amount, QLabel *status,
                    bool chevron, bool compact) {
    auto *card = new AppCard(nullptr, 14);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(Icon::label(icon, AppColors::neonGreen(), 26), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The title may also be a container of several widgets, which has to set up wrapping on its
    // own labels.
    if (auto *label = qobject_cast<QLabel *>(title)) label->setWordWrap(true);
    texts->addWidget(title);
    QLabel *second = styledLabel(subtitle, AppTypography::bodySmall());
    second->setWordWrap(true);
    second->setProperty("tone", QStringLiteral("secondary"));
    texts->addWidget(second);
    row->addLayout(texts, 1);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    auto *total = new PriceText(amount, compact ? AppTypography::priceSmall() : AppTypography::priceMedium());
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(total);
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(status);
    row->addLayout(figures);
    if (chevron) {
        row->addWidget(Icon::label(Icon::chevronRight, AppColors::textMuted(), 24));
    }
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return card;
}

// A widget outside any route, or on a route without a stack, has nothing above it and counts as on
// top.
bool isOnTop(QWidget *widget) {
    Route *route = Route::of(widget);
    return !route || !route->stack() || route->stack()->isTop(route);
}

}  // namespace features::dayclose
