#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QString>

namespace features::store {

// The message the sales chat opens with.
inline const QString kPrinterChatText =
    QStringLiteral("Hi Zerbano, I would like to order a thermal printer for my restaurant.");

// What "Buy a Printer" says in the UAE while no sales number is set.
inline const QString kPrinterChatNotSetUp = QStringLiteral("Ordering a printer by chat is not set up on this system.");

// The maker's sales number for printer orders by chat: ZERBANO_SALES_WHATSAPP, empty when unset.
QString makerSalesNumber();

// The shop delivers in India only: a restaurant of the UAE ("AE") orders by chat.
bool ordersPrinterByChat(const QString &country);

// "Buy a Printer" for the restaurant of the stored settings: the shop as a new page, or the
// maker's sales chat with the prepared text (never the shop), or a short message when no sales
// number is set.
void openPrinterStore(QWidget *from, state::ProviderContainer &container);

}  // namespace features::store
