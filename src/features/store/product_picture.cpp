/*
 * Puts a photo and a printer icon in one box of fixed size and shows one of the two. The
 * constructor decides first: a link that is neither a network link nor an existing file gets the
 * icon alone. Otherwise the icon starts hidden, and the photo's loaded signal settles which of
 * them stays.
 */
#include "features/store/product_picture.h"

#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "core/widgets/menu_item_image.h"

#include <QFileInfo>
#include <QLabel>
#include <QStackedLayout>

namespace features::store {

ProductPicture::ProductPicture(const QString &link, int width, int height, QWidget *parent)
    : QWidget(parent), icon_(new QLabel(Icon::glyph(Icon::print), this)) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(AppColors::surfaceLight())));
    auto *stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    // A third of the shorter side, but at least 20: 120 by 90 gives 30, and 48 by 48 gives 20
    // instead of 16.
    const int side = std::max(20, std::min(width, height) / 3);
    icon_->setFont(Icon::font(side));
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
                             .arg(Icon::css(side), cssColor(AppColors::textMuted())));
    // A stored photo's link, or a photo just picked on this device.
    if (!MenuItemImage::isNetwork(link) && !QFileInfo(link).isFile()) {
        stack->addWidget(icon_);
        return;
    }
    auto *photo = new MenuItemImage(link, width, height, this);
    stack->addWidget(photo);
    stack->addWidget(icon_);
    icon_->hide();
    // The signal alone does not tell a photo from a failure, so the handler asks showsPlaceholder
    // and swaps the two widgets accordingly.
    connect(photo, &MenuItemImage::loaded, this, [this, photo] {
        const bool failed = photo->showsPlaceholder();
        photo->setVisible(!failed);
        icon_->setVisible(failed);
    });
}

// isVisibleTo leaves out whether this widget is itself on screen, so the answer also holds before
// the picture is shown.
bool ProductPicture::showsPrinterIcon() const {
    return icon_->isVisibleTo(this);
}

}  // namespace features::store
