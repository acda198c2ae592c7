#include "features/store/product_detail_screen.h"

#include "features/store/buy_sheet.h"
#include "features/store/object_names.h"
#include "features/store/product_picture.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/text_style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace features::store {

namespace {

constexpr int kPictureHeight = 280;
constexpr int kPictureWidth = 360;
constexpr int kSwipeDistance = 40;

QLabel *priceLabel(const ShopProduct &product, const TextStyle &style) {
    QLabel *price = styledLabel(shopMoney(priceOf(product)), style);
    price->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(cssColor(AppColors::neonGreen())));
    return price;
}

}  // namespace

ProductDetailScreen::ProductDetailScreen(ShopProduct product, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), product_(std::move(product)), container_(container) {
    setObjectName(QLatin1String(names::productDetail));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QString name = product_.value(QStringLiteral("name")).toString();
    outer->addWidget(new PageBar(name.isEmpty() ? QStringLiteral("Printer") : name, objectName(), this));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);

    const QStringList pictures = imagesOf(product_);
    pager_ = new QStackedWidget;
    pager_->setFixedHeight(kPictureHeight);
    if (pictures.isEmpty()) {
        pager_->addWidget(new ProductPicture(QString(), kPictureWidth, kPictureHeight));
    } else {
        for (const QString &link : pictures) pager_->addWidget(new ProductPicture(link, kPictureWidth, kPictureHeight));
    }
    pager_->installEventFilter(this);
    for (int i = 0; i < pager_->count(); ++i) pager_->widget(i)->installEventFilter(this);
    // The dots stand over the bottom of the pictures.
    auto *pictureArea = new QWidget;
    auto *layers = new QGridLayout(pictureArea);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(pager_, 0, 0, Qt::AlignHCenter);
    column->addWidget(pictureArea);
    if (pictures.size() > 1) {
        dots_ = new QWidget;
        dots_->setObjectName(QLatin1String(names::pageDots));
        auto *row = new QHBoxLayout(dots_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addStretch(1);
        for (int i = 0; i < pictures.size(); ++i) {
            auto *dot = new QPushButton;
            dot->setObjectName(QLatin1String(names::pageDots) + QStringLiteral(".") + QString::number(i));
            dot->setFixedHeight(8);
            dot->setCursor(Qt::PointingHandCursor);
            connect(dot, &QPushButton::clicked, this, [this, i] { showPicture(i); });
            row->addWidget(dot);
        }
        row->addStretch(1);
        layers->addWidget(dots_, 0, 0, Qt::AlignBottom);
        dots_->setContentsMargins(0, 0, 0, 12);
        dots_->raise();
        paintDots();
    }

    QLabel *title = styledLabel(name, AppTypography::headingLarge());
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(priceLabel(product_, AppTypography::priceLarge()));
    const QString description = product_.value(QStringLiteral("description")).toString();
    if (!description.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(styledLabel(QStringLiteral("Details"), AppTypography::headingSmall()));
        QLabel *details = styledLabel(description, AppTypography::bodyMedium());
        details->setWordWrap(true);
        column->addWidget(details);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("productDetailBar"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    // Only the bar itself: its button keeps its own fill.
    bottom->setStyleSheet(QStringLiteral("QWidget#productDetailBar { background: %1; }").arg(cssColor(AppColors::surface())));
    auto *bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(16, 10, 16, 10);
    bar->setSpacing(16);
    auto *priceColumn = new QVBoxLayout;
    priceColumn->setSpacing(0);
    priceColumn->addWidget(styledLabel(QStringLiteral("Price"), AppTypography::bodySmall()));
    priceColumn->addWidget(priceLabel(product_, AppTypography::priceMedium()));
    bar->addLayout(priceColumn);
    auto *buy = AppButton::primary(QStringLiteral("🛍  Buy Now"), [this] { openBuySheet(this, product_, container_); });
    buy->setObjectName(QLatin1String(names::buyNow));
    buy->setFillWidth();
    bar->addWidget(buy, 1);
    outer->addWidget(bottom);
}

int ProductDetailScreen::currentPicture() const {
    return pager_->currentIndex();
}

void ProductDetailScreen::showPicture(int index) {
    if (index < 0 || index >= pager_->count()) return;
    pager_->setCurrentIndex(index);
    paintDots();
}

// A dot takes its new width over 200 ms; the first painting sets it at once.
void ProductDetailScreen::resizeDot(QWidget *dot, int width) {
    const int from = dot->maximumWidth();
    if (from == width) return;
    if (from > 100) {  // not sized yet
        dot->setFixedWidth(width);
        return;
    }
    for (auto *running : dot->findChildren<QVariantAnimation *>()) running->stop();
    auto *grow = new QVariantAnimation(dot);
    grow->setDuration(200);
    grow->setStartValue(from);
    grow->setEndValue(width);
    connect(grow, &QVariantAnimation::valueChanged, dot, [dot](const QVariant &w) { dot->setFixedWidth(w.toInt()); });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

void ProductDetailScreen::paintDots() {
    if (!dots_) return;
    const auto dots = dots_->findChildren<QPushButton *>();
    for (int i = 0; i < dots.size(); ++i) {
        const bool current = i == pager_->currentIndex();
        resizeDot(dots[i], current ? 22 : 8);
        dots[i]->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 4px; background: %2;")
                                   .arg(cssColor(AppColors::surfaceBorder()),
                                        current ? cssColor(AppColors::neonGreen()) : QStringLiteral("white")));
    }
}

bool ProductDetailScreen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress) {
        pressX_ = int(static_cast<QMouseEvent *>(event)->globalPosition().x());
    } else if (event->type() == QEvent::MouseButtonRelease && pressX_ >= 0) {
        const int moved = int(static_cast<QMouseEvent *>(event)->globalPosition().x()) - pressX_;
        pressX_ = -1;
        if (moved <= -kSwipeDistance) showPicture(pager_->currentIndex() + 1);
        if (moved >= kSwipeDistance) showPicture(pager_->currentIndex() - 1);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace features::store
