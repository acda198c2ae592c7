/*
 * Checks the confirmation asked before a void, from its plain model to the dialog itself. The
 * model turns the picked reason, the typed reason and the PIN into either an error or the text to
 * record. The dialog tests run on DialogWorld, which opens the dialog and holds its PIN check at a
 * gate. Confirming first applies the model's rules; if a PIN is asked for, it is then passed to
 * the check, and the answer either shows an error or closes the dialog with a result. After a
 * release, events must be drained before the outcome can be seen.
 */
#include "features/void_confirm/object_names.h"
#include "features/void_confirm/void_confirm_dialog.h"
#include "features/void_confirm/void_confirm_model.h"

#include "models/auth_session.h"

#include "core/sound/haptics.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace features::void_confirm;
namespace names = features::void_confirm::object_names;

TEST(VoidConfirmModelTest, ReasonsPinsAndMessages) {
    // Reason 4 is the one with free text, which is trimmed and must not be blank; for the other
    // reasons the typed text is ignored. A missing reason is reported before anything about the
    // PIN, as the row with "1234" and no reason shows.
    struct Case {
        std::optional<int> reason;
        const char *other;
        const char *pin;
        bool pinRequired;
        const char *error;
        const char *recorded;
    } cases[] = {
        {std::nullopt, "", "", false, "Select a reason", ""}, {4, "   ", "", false, "Type a reason", ""},
        {4, "  Spilled  ", "", false, "", "Spilled"},         {1, "ignored", "", false, "", "Customer left"},
        {0, "", " ", true, "Enter the Void PIN", ""},         {std::nullopt, "", "1234", true, "Select a reason", ""},
        {2, "", " 1234 ", true, "", "Duplicate order"},
    };
    for (const auto &c : cases) {
        const VoidConfirmStep step =
            voidConfirmStep({c.reason, QString::fromUtf8(c.other), QString::fromUtf8(c.pin)}, c.pinRequired);
        EXPECT_EQ(step.error, QString::fromUtf8(c.error)) << c.other << c.pin;
        EXPECT_EQ(step.reason, QString::fromUtf8(c.recorded)) << c.other << c.pin;
        // The step carries a PIN only when one is required and nothing is wrong, so a caller can
        // take its presence as the sign that a check is due.
        EXPECT_EQ(step.pin.has_value(), c.pinRequired && step.error.isEmpty());
    }
    EXPECT_EQ(voidExplanation(false), QStringLiteral("This is logged for audit. Pick a reason."));
    EXPECT_EQ(voidExplanation(true), QStringLiteral("This is logged for audit. Pick a reason and enter the Void PIN."));
    EXPECT_EQ(laterRoundsWarning(1), QStringLiteral("This also cancels 1 later round of this order."));
    EXPECT_EQ(laterRoundsWarning(3), QStringLiteral("This also cancels 3 later rounds of this order."));
    EXPECT_EQ(pinCheckError(VoidPinState::wrong), QStringLiteral("Wrong PIN"));
    // A wrong PIN is cleared for a new try. When the check could not be made the PIN may well be
    // right, so it stays in the field.
    EXPECT_TRUE(pinCheckClearsPin(VoidPinState::wrong));
    EXPECT_EQ(pinCheckError(VoidPinState::unavailable),
              QStringLiteral("Could not check the Void PIN. Connect to the internet and try again, or ask the owner."));
    EXPECT_FALSE(pinCheckClearsPin(VoidPinState::unavailable));
    // An empty message lets the void go on, and that holds for a server without a PIN as well as
    // for a correct one.
    EXPECT_TRUE(pinCheckError(VoidPinState::notConfigured).isEmpty());
    EXPECT_TRUE(pinCheckError(VoidPinState::ok).isEmpty());

    AuthSession session;
    // A blank name falls back to the role, and without a session the actor is "admin".
    session.name = QStringLiteral("  ");
    session.role = QStringLiteral("cashier");
    EXPECT_EQ(voidActorOf(session), QStringLiteral("cashier"));
    session.name = QStringLiteral(" Asha ");
    EXPECT_EQ(voidActorOf(session), QStringLiteral(" Asha "));  // as stored
    EXPECT_EQ(voidActorOf(std::nullopt), QStringLiteral("admin"));
}

// A window with the dialog open over it; the PIN check waits for the test.
struct DialogWorld {
    QWidget window;
    testing_support::Gate gate;
    VoidPinState answer = VoidPinState::ok;
    QStringList checked;
    VoidConfirmDialog *dialog = nullptr;
    // The outer optional is empty while the dialog is open. Once it has closed, the inner one is
    // empty if the user kept the bill and holds the result if they confirmed.
    std::optional<std::optional<VoidConfirmResult>> result;

    // The hash decides whether a PIN is asked: an empty string means no PIN field, while a missing
    // hash or one with text brings the field up.
    explicit DialogWorld(std::optional<QString> hash, std::optional<QString> warning = std::nullopt) {
        window.resize(1366, 768);
        window.show();
        VoidConfirmSetup setup{QStringLiteral("Void Bill W-0042?"),
                               QStringLiteral("VOID BILL"),
                               std::move(hash),
                               QStringLiteral("Asha"),
                               std::move(warning),
                               [this](std::optional<QString>, QString pin) -> QCoro::Task<VoidPinState> {
                                   // The PIN is recorded before the wait, so a test can count the
                                   // checks while one is running. The answer is read after it and
                                   // can be set up to the release.
                                   checked << pin;
                                   co_await gate.wait();
                                   co_return answer;
                               }};
        dialog = VoidConfirmDialog::open(&window, std::move(setup));
        // The pointers are passed as parameters, not captured. A coroutine copies its parameters
        // into its frame, but captures stay in the closure, and this one is destroyed at the end
        // of the statement while the coroutine still waits for the result.
        [](VoidConfirmDialog *d, std::optional<std::optional<VoidConfirmResult>> *out) -> QCoro::Task<> {
            const QVariant answer = co_await d->result();
            out->emplace(VoidConfirmDialog::resultOf(answer));
        }(dialog, &result);
    }
    template <typename T>
    T *find(const QString &name) {
        // Gives null when there is no such child, which is how a test sees that the PIN field is
        // missing.
        return dialog->findChild<T *>(name);
    }
    void pick(int reason) { find<QAbstractButton>(names::reasonPrefix + QString::number(reason))->click(); }
    void confirm() {
        find<AppButton>(names::confirm)->click();
        // Work that the click leaves to the event loop is done before the caller looks at the
        // dialog.
        testing_support::drainEvents();
    }
    // The label may keep old text while hidden, so a hidden label counts as no error.
    QString error() { return find<QLabel>(names::error)->isVisible() ? find<QLabel>(names::error)->text() : QString(); }
};

TEST(VoidConfirmDialogTest, WithoutAPinTheReasonAloneConfirms) {
    int taps = 0;
    // The observer is set before the dialog opens, so its count covers the whole run. It holds a
    // reference to a local variable and must be removed before the test returns.
    haptics::setObserver([&](haptics::Kind kind) { taps += kind == haptics::Kind::mediumImpact; });
    DialogWorld world(QString(), QStringLiteral("This also cancels 2 later rounds of this order."));
    EXPECT_EQ(world.find<AppTextField>(names::pin), nullptr);
    EXPECT_EQ(world.find<QLabel>(names::explanation)->text(),
              QStringLiteral("This is logged for audit. Pick a reason."));
    EXPECT_EQ(world.find<QLabel>(names::warning)->text(),
              QStringLiteral("This also cancels 2 later rounds of this order."));
    world.confirm();
    EXPECT_EQ(world.error(), QStringLiteral("Select a reason"));
    world.pick(4);
    EXPECT_EQ(world.error(), QString());  // a chip clears the error
    EXPECT_TRUE(world.find<AppTextField>(names::otherReason)->isVisible());
    world.confirm();
    EXPECT_EQ(world.error(), QStringLiteral("Type a reason"));
    QTest::keyClicks(world.find<AppTextField>(names::otherReason)->field(), QStringLiteral(" Spilled "));
    EXPECT_EQ(world.error(), QString());
    // A tap outside and Escape do nothing.
    QTest::mouseClick(world.dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(world.dialog, Qt::Key_Escape);
    testing_support::drainEvents();
    // The corner click and Escape would otherwise have closed the dialog and filled in the result.
    EXPECT_FALSE(world.result);
    world.confirm();
    ASSERT_TRUE(world.result);
    // The two stars unwrap the outer and the inner optional. The typed reason was padded and is
    // recorded trimmed.
    EXPECT_EQ(**world.result, (VoidConfirmResult{QStringLiteral("Spilled"), QStringLiteral("Asha")}));
    EXPECT_TRUE(world.checked.isEmpty());
    // One medium impact in all, although confirm was pressed three times and refused twice.
    EXPECT_EQ(taps, 1);
    haptics::setObserver({});
}

TEST(VoidConfirmDialogTest, PinIsCheckedAndEachAnswerHasItsMessage) {
    DialogWorld world(std::nullopt);  // this device does not know the hash: the PIN is asked
    ASSERT_NE(world.find<AppTextField>(names::pin), nullptr);
    QLineEdit *pin = world.find<AppTextField>(names::pin)->field();
    // The letter is dropped, which leaves 1234567, and the limit then cuts off the 7.
    QTest::keyClicks(pin, QStringLiteral("12a34567"));
    EXPECT_EQ(pin->text(), QStringLiteral("123456"));  // digits only, at most 6
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    world.pick(0);
    world.answer = VoidPinState::wrong;
    world.confirm();
    EXPECT_TRUE(world.dialog->busy());
    EXPECT_TRUE(world.find<AppButton>(names::confirm)->isLoading());
    world.confirm();  // pressed again while busy: nothing
    // Confirm was pressed twice but the check ran once, so the busy dialog ignored the second
    // press.
    EXPECT_EQ(world.checked, QStringList{QStringLiteral("123456")});
    world.gate.release();
    testing_support::drainEvents();
    EXPECT_EQ(world.error(), QStringLiteral("Wrong PIN"));
    EXPECT_TRUE(pin->text().isEmpty());

    // Typing in the field clears the error of the last check, just as picking a reason does.
    QTest::keyClicks(pin, QStringLiteral("9999"));
    EXPECT_EQ(world.error(), QString());
    world.answer = VoidPinState::unavailable;
    world.confirm();
    world.gate.release();
    testing_support::drainEvents();
    EXPECT_EQ(world.error(),
              QStringLiteral("Could not check the Void PIN. Connect to the internet and try again, or ask the owner."));
    EXPECT_EQ(pin->text(), QStringLiteral("9999"));

    world.answer = VoidPinState::notConfigured;  // the server holds no PIN: the step goes through
    world.confirm();
    world.gate.release();
    testing_support::drainEvents();
    ASSERT_TRUE(world.result);
    // Reason 0 was picked at the start and has survived both failed checks.
    EXPECT_EQ(**world.result, (VoidConfirmResult{QStringLiteral("Wrong order"), QStringLiteral("Asha")}));
}

TEST(VoidConfirmDialogTest, KeepWhileCheckingClosesWithoutAnswerAndDropsTheLateOne) {
    DialogWorld world(QStringLiteral("salted-hash"));
    world.pick(3);
    QTest::keyClicks(world.find<AppTextField>(names::pin)->field(), QStringLiteral("1234"));
    world.confirm();
    // The check is still held at the gate here, so the dialog must be able to close without its
    // answer.
    world.find<AppButton>(names::keep)->click();
    testing_support::drainEvents();
    ASSERT_TRUE(world.result);
    // The outer optional is set because the dialog closed, and the inner one is empty because
    // nothing was confirmed.
    EXPECT_FALSE(*world.result);
    QPointer<VoidConfirmDialog> closed(world.dialog);
    // Qt puts off deleteLater deletions, so they are sent here by hand. The dialog is then really
    // gone before the answer arrives, which the QPointer confirms by turning null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);
    world.gate.release();  // the late answer finds no dialog
    testing_support::drainEvents();
    // The late answer must neither touch the deleted dialog nor turn the recorded "no" into a
    // confirmation.
    EXPECT_FALSE(*world.result);
}

}  // namespace
