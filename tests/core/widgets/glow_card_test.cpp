#include "core/theme/app_colors.h"
#include "core/widgets/app_card.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A card with a line of text on a page, drawn whole: the glow reaches past the card.
QImage drawn(GlowCard *card, const QSize &size) {
    QWidget page;
    page.setStyleSheet(QStringLiteral("QWidget#page { background: #FAFAFA; }"
                                      "GlowCard { background: #F4F6F8; border: 1px solid rgba(30, 145, 137, 77); border-radius: 16px; }"));
    page.setObjectName(QStringLiteral("page"));
    page.setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(30, 30, 30, 30);
    card->setParent(&page);
    card->layout()->addWidget(new QLabel(QStringLiteral("TODAY'S TOTAL SALES")));
    column->addWidget(card);
    page.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    page.render(&image);
    return image;
}

// The kept glow draws what Qt's drop-shadow effect draws, for each size a card takes.
TEST(GlowCard, DrawsTheGlowOfQtsDropShadowAtEverySize) {
    for (const QSize size : {QSize(400, 200), QSize(260, 140), QSize(400, 200), QSize(401, 200)}) {
        auto *reference = new GlowCard;
        auto *shadow = new QGraphicsDropShadowEffect;
        shadow->setColor(AppColors::railIndicator());
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 0);
        reference->setGraphicsEffect(shadow);
        const QImage expected = drawn(reference, size);
        EXPECT_EQ(drawn(new GlowCard, size), expected) << size.width() << "x" << size.height();
        // The glow shows outside the card, beside its top left corner.
        EXPECT_NE(expected.pixel(25, 60), QColor(0xFA, 0xFA, 0xFA).rgba());
    }
}

}  // namespace
