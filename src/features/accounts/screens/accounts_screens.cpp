// The card schemes' tiles and chips for zerbano-screens.
#include "features/accounts/card_brand_views.h"
#include "tools/screens/registry/screen_registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds its page with no parent and hands it to the caller.
QWidget *cardMarksGallery() {
    using namespace features::accounts;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("cardMarks"));
    page->setStyleSheet(QString());
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *tiles = new QGridLayout;
    tiles->setSpacing(8);
    const auto &brands = allCardBrands();
    // Four tiles to a row: index 5 lands in row 1, column 1. Indexes 0, 3, 6 and so on pass true
    // as the second argument and the rest pass false.
    for (std::size_t i = 0; i < brands.size(); ++i)
        tiles->addWidget(new CardBrandTile(brands[i], i % 3 == 0, {}), int(i / 4), int(i % 4));
    column->addLayout(tiles);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The same rule as for the tiles, so a brand's chip and its tile get the same flag.
    for (std::size_t i = 0; i < brands.size(); ++i) chips->addWidget(new CardBrandChip(brands[i], i % 3 == 0, {}));
    chips->addStretch(1);
    column->addLayout(chips);
    // Takes the spare height, so tiles and chips stay together at the top of a tall page.
    column->addStretch(1);
    return page;
}

}  // namespace

void registerAccountsScreens(screens::Registry &registry) {
    screens::Entry entry;
    entry.name = QStringLiteral("accounts.cardMarks");
    entry.sizes = {QSize(1366, 768)};
    entry.build = [](screens::Context &) { return cardMarksGallery(); };
    registry.add(entry);
}
