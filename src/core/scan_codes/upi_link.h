#pragma once

#include <QString>

// The UPI payment link a customer's phone opens:
// upi://pay?pa=<id>&pn=<name>&am=<amount>&cu=INR[&tn=<bill number>].
QString buildUpiUri(const QString &billNumber, const QString &payeeName, const QString &upiId, double amount);

// Percent-encoding of a URI component: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ).
QString encodeUriComponent(const QString &text);
