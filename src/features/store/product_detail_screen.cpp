/*
 * Builds the page of one product from its field map: a title bar, a scrolling column with
 * pictures, name, price and details, and a bar below it that stays in view with the price and the
 * buy button. The current index of pager_ decides which picture shows. Swipes caught by
 * eventFilter and clicks on the dots both go through showPicture, which checks the index, turns
 * the page and lets paintDots bring the dots into line. The container is held by reference and
 * used when the buy button is pressed, so it must outlive the page.
 */
#include "features/store/product_detail_screen.h"

#include "features/store/buy_sheet.h"
#include "features/store/object_names.h"
#include "features/store/product_picture.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace features::store {

namespace {

// The pager is fixed to this height and the pictures are made to this size, so turning a page does
// not move the name and price below it.
constexpr int kPictureHeight = 280;
constexpr int kPictureWidth = 360;

// A page dot: short and white, or wide and in the accent colour for the page shown, changing
// width over 200 ms; the tap area around it is a finger's size.
class PageDot : public QAbstractButton {
    Q_OBJECT
public:
    // The animation changes width_ and asks for a repaint; the widget itself stays 44 px square,
    // so the row does not shift while a dot grows.
    PageDot() {
        setFixedSize(kTouchSide, kTouchSide);
        setCursor(Qt::PointingHandCursor);
        grow_.setDuration(200);
        connect(&grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant &w) {
            width_ = w.toInt();
            update();
        });
    }
    // Stopping first lets a change in mid-growth start from the width now drawn: a dot caught at
    // 15 px on its way to 22 shrinks from 15 to 8. The colour switches at once, which is why a
    // repaint is asked for even when the width is already right.
    void setCurrent(bool current) {
        const int to = current ? 22 : 8;
        current_ = current;
        grow_.stop();
        if (width_ == 0 || !isVisible()) {  // the first painting sets it at once
            width_ = to;
        } else if (width_ != to) {
            grow_.setStartValue(width_);
            grow_.setEndValue(to);
            grow_.start();
        }
        update();
    }

protected:
    // For the current dot width_ is 22, so the shape starts at (44 - 22) / 2 + 0.5 = 11.5 and is
    // 21 wide; a small one starts at 18.5 and is 7 wide. The half pixels put the 1 px outline on
    // whole pixels, and a radius of 4 on a height of 8 rounds the ends fully.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::surfaceBorder(), 1));
        painter.setBrush(current_ ? AppColors::neonGreen() : AppColors::background());
        // Near the bottom of the tap area, which stands over the bottom of the pictures.
        const QRectF dot((width() - width_) / 2.0 + 0.5, height() - 20.5, width_ - 1, 8);
        painter.drawRoundedRect(dot, 4, 4);
    }

private:
    static constexpr int kTouchSide = 44;
    QVariantAnimation grow_;
    int width_ = 0;
    bool current_ = false;
};
// In pixels, sideways. A shorter move between press and release turns no page.
constexpr int kSwipeDistance = 40;

QLabel *priceLabel(const ShopProduct &product, const TextStyle &style) {
    QLabel *price = styledLabel(shopMoney(priceOf(product)), style);
    price->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(cssColor(AppColors::neonGreen())));
    return price;
}

}  // namespace

ProductDetailScreen::ProductDetailScreen(ShopProduct product, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), product_(std::move(product)), container_(container) {
    // Set before the page bar is made, because objectName() is handed to it below.
    setObjectName(QLatin1String(names::productDetail));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Read from product_, since the parameter has been moved from by now.
    const QString name = product_.value(QStringLiteral("name")).toString();
    auto *pageBar = new PageBar(name.isEmpty() ? QStringLiteral("Printer") : name, objectName(), this);
    pageBar->title()->setWordWrap(true);  // a long model name takes a second line rather than being cut
    outer->addWidget(pageBar);

    auto *scroll = new ScrollPage;
    QVBoxLayout *column = scroll->column();
    column->setSpacing(8);

    const QStringList pictures = imagesOf(product_);
    pager_ = new QStackedWidget;
    pager_->setFixedHeight(kPictureHeight);
    if (pictures.isEmpty()) {
        // One page with an empty link keeps the pager's place and gives it a valid current index.
        pager_->addWidget(new ProductPicture(QString(), kPictureWidth, kPictureHeight));
    } else {
        for (const QString &link : pictures) pager_->addWidget(new ProductPicture(link, kPictureWidth, kPictureHeight));
    }
    // Pager and pages are both watched. A press that a page ignores is passed on by Qt to the
    // pager, so one swipe can reach the filter twice; resetting pressX_ there keeps it to one
    // turn.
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
        row->setSpacing(0);  // the tap areas around the dots keep them apart
        row->addStretch(1);
        for (int i = 0; i < pictures.size(); ++i) {
            auto *dot = new PageDot;
            dot->setObjectName(QLatin1String(names::pageDots) + QStringLiteral(".") + QString::number(i));
            connect(dot, &QAbstractButton::clicked, this, [this, i] { showPicture(i); });
            row->addWidget(dot);
        }
        row->addStretch(1);
        // Same grid cell as the pager, so the two overlap. With no horizontal alignment given, the
        // strip spans the full width of the cell and takes the presses along the bottom of the
        // pictures.
        layers->addWidget(dots_, 0, 0, Qt::AlignBottom);
        dots_->setContentsMargins(0, 0, 0, 0);
        dots_->raise();
        dots_->installEventFilter(this);  // a swipe may start between the dots
        // Runs once the dots are in the row; the page is not visible yet, so they take their
        // widths without animating.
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
    // The stretch gives the scrolling part the spare height, which keeps the buy bar at the bottom
    // edge.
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
    auto *buy = AppButton::primary(QStringLiteral("Buy Now"), [this] { openBuySheet(this, product_, container_); });
    buy->setObjectName(QLatin1String(names::buyNow));
    buy->setButtonIcon(Icon::icon(Icon::shoppingBag, AppColors::background(), 20));
    buy->setFillWidth();
    bar->addWidget(buy, 1);
    outer->addWidget(bottom);
}

int ProductDetailScreen::currentPicture() const {
    return pager_->currentIndex();
}

// An index out of range is ignored, so callers may pass current + 1 or current - 1 unchecked: a
// swipe past the last picture does nothing and does not wrap round.
void ProductDetailScreen::showPicture(int index) {
    if (index < 0 || index >= pager_->count()) return;
    pager_->setCurrentIndex(index);
    paintDots();
}

// There are no dots when the product has fewer than two pictures.
void ProductDetailScreen::paintDots() {
    if (!dots_) return;
    // Children come back in the order they were added, so entry i belongs to picture i. Raising or
    // reordering single dots would break that match, and another kind of button in here would
    // break the cast below.
    const auto dots = dots_->findChildren<QAbstractButton *>();  // only page dots
    for (int i = 0; i < dots.size(); ++i) static_cast<PageDot *>(dots[i])->setCurrent(i == pager_->currentIndex());
}

// Notes where a press began and compares it with the release. Pressed at x = 300 and released at
// 250 gives -50, which shows the next picture; released at 350 it shows the one before. The event
// is passed on afterwards, so the watched widgets still get it.
bool ProductDetailScreen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress) {
        pressX_ = int(static_cast<QMouseEvent *>(event)->globalPosition().x());
    } else if (event->type() == QEvent::MouseButtonRelease && pressX_ >= 0) {
        const int moved = int(static_cast<QMouseEvent *>(event)->globalPosition().x()) - pressX_;
        // Cleared before turning the page, so the same release arriving again through a parent
        // finds no press to measure from.
        pressX_ = -1;
        if (moved <= -kSwipeDistance) showPicture(pager_->currentIndex() + 1);
        if (moved >= kSwipeDistance) showPicture(pager_->currentIndex() - 1);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace features::store

#include "product_detail_screen.moc"
