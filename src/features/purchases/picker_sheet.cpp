/*
 * Builds a searchable list of tappable cards and closes the enclosing route with the tapped card's
 * answer. The constructor lays out the frame, then setFirstEntry() and setEntries() fill it with
 * cards from entryCard(). Typing runs filter(), which only toggles visibility, so the cards and
 * their order stay as they were built. Taps end in answerWith().
 */
#include "features/purchases/picker_sheet.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::purchases {

namespace {

AppCard *entryCard(const QString &title, const QString &detail, const QString &trailing, QLabel **titleOut = nullptr) {
    auto *card = new AppCard(nullptr, 10);
    card->setMinimumHeight(44);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = styledLabel(title, AppTypography::bodyLarge());
    // The Ignored width keeps a long text from widening the card; the label takes whatever the
    // row's stretch leaves beside the trailing text.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    if (titleOut) *titleOut = name;
    if (!detail.isEmpty()) {
        QLabel *below = styledLabel(detail, AppTypography::bodySmall());
        below->setProperty("tone", QStringLiteral("secondary"));
        below->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(below);
    }
    row->addLayout(texts, 1);
    if (!trailing.isEmpty()) {
        QLabel *end = styledLabel(trailing, AppTypography::bodyMedium());
        end->setProperty("tone", QStringLiteral("error"));
        row->addWidget(end, 0, Qt::AlignVCenter);
    }
    // The cast is unchecked, so AppCard's layout has to remain a QVBoxLayout.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return card;
}

}  // namespace

PickerSheet::PickerSheet(const QString &title, const QString &hint, const QString &searchName, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(10);
    column->addWidget(styledLabel(title, AppTypography::headingSmall()));
    search_ = new AppTextField(QString(), hint);
    search_->setObjectName(searchName);
    connect(search_, &AppTextField::textChanged, this, [this] { filter(); });
    column->addWidget(search_);
    firstSlot_ = new QVBoxLayout;
    column->addLayout(firstSlot_);
    column->addWidget(dividerLine());
    auto *scroll = new ScrollPage(nullptr, page_width::kWhole);
    scroll->setPageMargins(QMargins());
    rows_ = scroll->column();
    rows_->setSpacing(6);
    // This stretch stays the last item and pushes a short list to the top; setEntries() inserts in
    // front of it.
    rows_->addStretch(1);
    column->addWidget(scroll, 1);
}

void PickerSheet::setFirstEntry(const QString &objectName, std::function<QString(const QString &)> title,
                                const QString &detail, std::function<QVariant(const QString &)> answer) {
    firstText_ = std::move(title);
    firstAnswer_ = std::move(answer);
    AppCard *card = entryCard(firstText_(QString()), detail, QString(), &firstTitle_);
    card->setObjectName(objectName);
    // The answer is worked out at the tap, from the search text of that moment, trimmed but with
    // its case kept.
    card->setOnTap([this] { answerWith(firstAnswer_(search_->text().trimmed())); });
    firstSlot_->addWidget(card);
    first_ = card;
}

void PickerSheet::setEntries(std::vector<Entry> entries) {
    for (Entry &entry : entries) {
        AppCard *card = entryCard(entry.title, entry.detail, entry.trailing);
        card->setObjectName(entry.objectName);
        card->setOnTap([this, answer = entry.answer] { answerWith(answer); });
        // With three rows and the stretch, count() is 4, so the next card goes in at 3, after the
        // rows and before the stretch.
        rows_->insertWidget(rows_->count() - 1, card);
        shown_.emplace_back(card, entry.matchText);
    }
    // Applies a search text that is already in the field to the new rows.
    filter();
}

// isVisibleTo() asks whether a row would show if the sheet did, so the count also works before the
// sheet is on screen. The first entry is not counted.
int PickerSheet::shownCount() const {
    int n = 0;
    for (const auto &[row, text] : shown_) n += row->isVisibleTo(this) ? 1 : 0;
    return n;
}

// Typing " Mil " gives the query "mil", which finds "milk 1l", while the first entry's title
// receives "Mil". Only the query is lower-cased here, so matchText must arrive lower-cased.
// firstTitle_ is null until setFirstEntry() has run.
void PickerSheet::filter() {
    const QString query = search_->text().trimmed().toLower();
    if (firstTitle_) firstTitle_->setText(firstText_(search_->text().trimmed()));
    for (const auto &[row, text] : shown_) row->setVisible(query.isEmpty() || text.contains(query));
}

// Without a route around the sheet, a tap does nothing.
void PickerSheet::answerWith(const QVariant &answer) {
    if (Route *route = Route::of(this)) route->close(answer);
}

}  // namespace features::purchases
