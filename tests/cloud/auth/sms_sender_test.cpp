/*
 * Runs the SMS sender against small shell scripts and a path with no program behind it. A script
 * writes down the arguments it was started with and exits with a chosen code, so a test can
 * compare the recorded lines or expect the send to throw.
 */
#include "cloud/auth/sms_sender.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using cloud::auth::ProgramSmsSender;

namespace {

// A sender program that writes each argument on a line of its own into `out`.
QString writeProgram(const QTemporaryDir &dir, const QString &out, int exitCode) {
    const QString path = dir.filePath("send-sms");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The arguments are appended one by one, so the lines in the output file keep their order. The
    // output path stands between single quotes in the script and must not contain one itself.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\nexit %2\n")
                .arg(out)
                .arg(exitCode)
                .toUtf8());
    // The script has to be closed before it is started, since Linux refuses to execute a file
    // still open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

TEST(ProgramSmsSender, PassesPhoneAndCodeAsSeparateUninterpretedArguments) {
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    ProgramSmsSender sender(writeProgram(dir, out, 0), {"--gateway", "a b"});
    // A shell given this text would run the touch command and leave the file pwned behind, which
    // is what the last check looks for.
    const QString hostile = "+91$(touch " + dir.filePath("pwned") + ");x";
    testing_support::runTask(sender.send(hostile, "123456"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "--gateway\na b\n" + hostile + "\n123456\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(ProgramSmsSender, FailsWhenTheProgramFailsOrIsMissing) {
    QTemporaryDir dir;
    ProgramSmsSender failing(writeProgram(dir, dir.filePath("x"), 3));
    EXPECT_THROW(testing_support::runTask(failing.send("+919876543210", "123456")), std::exception);
    ProgramSmsSender missing(dir.filePath("no-such-program"));
    EXPECT_THROW(testing_support::runTask(missing.send("+919876543210", "123456")), std::exception);
}

}  // namespace
