/*
 * Pins down the two stored forms of a PIN hash: a short one that depends on a configurable pepper,
 * and a salted one checked with PBKDF2-HMAC-SHA256. Known values guard the results, and malformed
 * or costly values guard what verify() agrees to read. For the cost limits the tests derive the
 * right hash with Qt's own PBKDF2, so a refusal cannot be put down to a wrong PIN. The pepper is
 * static state shared by the tests, so whoever changes it restores the default before ending.
 */
#include "core/security/pin_hash.h"

#include <QPasswordDigestor>

#include <gtest/gtest.h>

#include <string>

namespace {

// The salted form of "4321", in fields parted by "$": the tag, the iteration count, the salt in
// hex (4 bytes here) and the derived key in hex (32 bytes).
const QString kSalted = QStringLiteral("p2$1000$a1b2c3d4$0780047bd658e43757eeafed0dca79f237a8f0ba23c461ffb8296c33e62875e1");

TEST(PinHashTest, ShortHashOfKnownPins) {
    // The PIN is hashed as typed: a leading space gives another hash. The last case is a character
    // that takes two UTF-16 units and must still count as one code point.
    struct Case {
        const char *pin;
        const char *hash;
    } cases[] = {{"1234", "42702917"}, {" 1234", "0f411ad7"}, {"0000", "426f93cd"}, {"😀1", "1ca3fdfe"}};
    for (const auto &c : cases) EXPECT_EQ(PinHash::hashLegacy(QString::fromUtf8(c.pin)), QString::fromLatin1(c.hash));

    // A surrogate without its partner is a code point of its own, not U+FFFD.
    struct Units {
        // Lone surrogates cannot be written as valid UTF-8, so these PINs are given as UTF-16
        // units. The first literal is split because "\xD8001" would be read as a single escape.
        // The third holds the halves of a pair in the wrong order, which makes them two code
        // points.
        std::u16string pin;
        const char *hash;
    } units[] = {{u"\xD800" u"1", "1c7f1ffe"}, {u"\xDC00", "1c03de2d"}, {u"\xDE00\xD83D", "1c80be0a"}};
    for (const auto &u : units) {
        const QString pin = QString::fromUtf16(u.pin.data(), qsizetype(u.pin.size()));
        // The expected hash labels a failure, since these PINs cannot be printed.
        EXPECT_EQ(PinHash::hashLegacy(pin), QString::fromLatin1(u.hash)) << u.hash;
    }
}

TEST(PinHashTest, PepperIsConfigurable) {
    PinHash::setPepper(QStringLiteral("other"));
    EXPECT_EQ(PinHash::hashLegacy(QStringLiteral("1234")), QStringLiteral("263fd38b"));
    PinHash::setPepper(PinHash::defaultPepper());
    // Getting the known value back shows that the pepper is read at each call and not fixed at the
    // first one.
    EXPECT_EQ(PinHash::hashLegacy(QStringLiteral("1234")), QStringLiteral("42702917"));
}

TEST(PinHashTest, ShortFormIsExactlyEightLowerCaseHexDigits) {
    EXPECT_TRUE(PinHash::isLegacy(QStringLiteral("42702917")));
    EXPECT_TRUE(PinHash::isLegacy(QStringLiteral("abcdef01")));
    // In order: upper case, seven digits, nine digits, nothing at all, and a letter beyond f.
    for (const char *bad : {"1A2B3C4D", "4270291", "427029170", "", "g2702917"})
        EXPECT_FALSE(PinHash::isLegacy(QString::fromLatin1(bad))) << bad;
}

TEST(PinHashTest, VerifiesBothForms) {
    // An empty stored value never verifies, not even against an empty PIN. In the malformed rows
    // "0780" is how the key in kSalted begins, and a shorter PBKDF2 key of the same block is a
    // prefix of the longer one, so a row like "p3" has to fail on its form and not on its digits.
    struct Case {
        const char *pin;
        QString stored;
        bool ok;
    } cases[] = {
        {"1234", QStringLiteral("42702917"), true},
        {"1235", QStringLiteral("42702917"), false},
        {" 1234", QStringLiteral("42702917"), false},  // callers trim
        {"1234", QString(), false},
        {"", QString(), false},
        {"1234", QStringLiteral("1A2B3C4D"), false},  // upper case is not the short form, nor a salted one
        {"4321", kSalted, true},
        {"4322", kSalted, false},
        {"4321", kSalted.toUpper().replace(QStringLiteral("P2"), QStringLiteral("p2")), true},  // upper-case hex
        {"4321", QStringLiteral("p2$0$a1b2c3d4$0780"), false},
        {"4321", QStringLiteral("p2$-5$a1b2c3d4$0780"), false},
        {"4321", QStringLiteral("p2$x$a1b2c3d4$0780"), false},
        {"4321", QStringLiteral("p2$1000$a1b2c3d$0780"), false},   // odd-length salt
        {"4321", QStringLiteral("p2$1000$a1b2c3zz$0780"), false},  // not hex
        {"4321", QStringLiteral("p2$1000$$0780"), false},
        {"4321", QStringLiteral("p3$1000$a1b2c3d4$0780"), false},
        {"4321", QStringLiteral("p2$1000$a1b2c3d4"), false},
        {"4321", QStringLiteral("p2$1000$a1b2c3d4$0780$00"), false},
        {"4321", QStringLiteral("p2$99999999999$a1b2$0780"), false},  // does not parse as an int
    };
    for (const auto &c : cases) EXPECT_EQ(PinHash::verify(QString::fromUtf8(c.pin), c.stored), c.ok) << c.pin << " " << c.stored.toStdString();
}

TEST(PinHashTest, SaltedFormMatchesThePbkdf2Reference) {
    // PBKDF2-HMAC-SHA256("passwd", "salt", 1, 64) from the published test vectors.
    const QString stored = QStringLiteral(
        "p2$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef"
        "317c71b845b1e30bd509112041d3a19783");
    // The stored key is 64 bytes, two SHA-256 blocks, so this also shows that the derived length
    // follows the stored hash and is not fixed at 32 bytes.
    EXPECT_TRUE(PinHash::verify(QStringLiteral("passwd"), stored));
    EXPECT_FALSE(PinHash::verify(QStringLiteral("passwe"), stored));
}

TEST(PinHashTest, IterationsAboveTheCeilingAreUnreadable) {
    // The right hash of the right PIN, with one iteration more than a check may cost.
    const QByteArray salt = QByteArray::fromHex("a1b2c3d4");
    const int iterations = PinHash::kMaxIterations + 1;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "4321", salt, iterations, 32);
    const QString stored =
        QStringLiteral("p2$%1$a1b2c3d4$%2").arg(iterations).arg(QString::fromLatin1(key.toHex()));
    EXPECT_FALSE(PinHash::verify(QStringLiteral("4321"), stored));
    // This count is the largest 32-bit int, so it parses, unlike the 99999999999 above, and has to
    // be turned down by the ceiling. Running it would take far too long for a test.
    EXPECT_FALSE(PinHash::verify(QStringLiteral("4321"), QStringLiteral("p2$2147483647$a1b2c3d4$0780")));
}

TEST(PinHashTest, OversizedStoredHashIsRefusedWithoutWork) {
    const QString huge = QStringLiteral("p2$1$") + QString(10000, QLatin1Char('a')) + QStringLiteral("$00");
    EXPECT_FALSE(PinHash::verify(QStringLiteral("1"), huge));
}

TEST(PinHashTest, AHashOfManyBlocksCostsItsIterationsPerBlock) {
    // The right hashes of the right PIN: what they would cost decides whether they are read.
    const QByteArray salt = QByteArray::fromHex("a1b2c3d4");
    // PBKDF2 runs its iterations once for each 32-byte block, so the cost is iterations times
    // blocks. With a ceiling of 100, 64 bytes at 50 iterations cost 100 and are read, while 51
    // cost 102 and are not. The 96-byte row costs just 3, so its length alone rules it out.
    struct Case {
        int iterations;
        int bytes;
        bool read;
    } cases[] = {
        {PinHash::kMaxIterations, 32, true},
        {PinHash::kMaxIterations / 2, 64, true},
        {PinHash::kMaxIterations / 2 + 1, 64, false},  // two blocks past the ceiling
        {1, 96, false},                                // longer than any stored hash
    };
    for (const auto &c : cases) {
        const QByteArray key =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "4321", salt, c.iterations, c.bytes);
        const QString stored =
            QStringLiteral("p2$%1$a1b2c3d4$%2").arg(c.iterations).arg(QString::fromLatin1(key.toHex()));
        EXPECT_EQ(PinHash::verify(QStringLiteral("4321"), stored), c.read) << c.iterations << " x " << c.bytes;
    }
    // Two hex digits make one byte, so this salt is a single byte over the limit. Its length stays
    // even, which keeps it apart from the odd-length salts that fail as bad hex.
    const QString longSalt = QStringLiteral("p2$1$") + QString(2 * (PinHash::kMaxSaltBytes + 1), QLatin1Char('a')) +
                             QStringLiteral("$00");
    EXPECT_FALSE(PinHash::verify(QStringLiteral("1"), longSalt));
}

TEST(PinHashTest, AStoppedCheckGivesUpWithinTheHash) {
    // The highest count allowed keeps the hash running long enough for the stop question to be put
    // a second time from inside it.
    const QString slow = QStringLiteral("p2$%1$a1b2c3d4$0780047bd658e437").arg(PinHash::kMaxIterations);
    int asked = 0;
    const auto stopAtSecondQuestion = [&] { return ++asked >= 2; };
    // A stopped check gives nullopt and not false, so callers can tell "gave up" from "wrong PIN".
    EXPECT_EQ(PinHash::verifyUnless(QStringLiteral("4321"), slow, stopAtSecondQuestion), std::nullopt);
    EXPECT_EQ(asked, 2) << "asked before the hash and once inside it";
    EXPECT_EQ(PinHash::verifyUnless(QStringLiteral("4321"), kSalted, [] { return false; }), std::optional<bool>(true));
    // The PIN is right and the short form is quick to check, yet a stop that is already requested
    // still wins.
    EXPECT_EQ(PinHash::verifyUnless(QStringLiteral("1234"), QStringLiteral("42702917"), [] { return true; }),
              std::nullopt);
}

TEST(PinHashTest, SaltedHashOfANewPinVerifiesWithAFreshSalt) {
    const QString a = PinHash::hashSalted(QStringLiteral("4321"));
    const QString b = PinHash::hashSalted(QStringLiteral("4321"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("p2$%1$").arg(PinHash::kSaltedIterations))) << a.toStdString();
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_FALSE(PinHash::isLegacy(a));
    // Besides the match, this shows that the count used for new hashes lies within the ceiling
    // that verify() enforces.
    EXPECT_TRUE(PinHash::verify(QStringLiteral("4321"), a));
    EXPECT_FALSE(PinHash::verify(QStringLiteral("4322"), a));
    // The pepper of the short form does not enter the salted one.
    PinHash::setPepper(QStringLiteral("other"));
    EXPECT_TRUE(PinHash::verify(QStringLiteral("4321"), a));
    PinHash::setPepper(PinHash::defaultPepper());
}

}  // namespace
