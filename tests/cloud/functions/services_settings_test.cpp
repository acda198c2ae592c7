/*
 * Checks how ServicesSettings is built from environment variables: the first call covers list
 * parsing and the fallbacks, the second adds the overriding variables to the same environment.
 */
#include "cloud/functions/services_settings.h"

#include <gtest/gtest.h>

using cloud::functions::ServicesSettings;

namespace {

TEST(ServicesSettings, ReadFromTheEnvironmentWithDefaults) {
    QProcessEnvironment env;
    // Two pairs survive: spaces around an entry are dropped, "bad" has no equals sign, "=1" has no
    // number and "+1=" has no value.
    env.insert("ZERBANO_TEST_PHONE_NUMBERS", " +911234567890=123456, bad, +971500000000=654321,=1,+1= ");
    env.insert("ZERBANO_MAKER_PHONES", "+971500000000, ");
    env.insert("ZERBANO_SMS_PROGRAM", " /usr/local/bin/send-sms ");
    const auto s = ServicesSettings::fromEnvironment(env, "/srv/cloud", "http://10.0.0.5:8765");
    EXPECT_EQ(s.testPhoneNumbers, (QMap<QString, QString>{{"+911234567890", "123456"}, {"+971500000000", "654321"}}));
    EXPECT_EQ(s.makerPhoneNumbers, QStringList{"+971500000000"});
    EXPECT_TRUE(s.makerUids.isEmpty());
    EXPECT_EQ(s.smsProgram, "/usr/local/bin/send-sms");
    EXPECT_EQ(s.storageFolder, "/srv/cloud/files");
    EXPECT_EQ(s.publicBaseUrl, "http://10.0.0.5:8765");

    // Until these are set, the base URL is the address passed in and the storage folder is the
    // data folder plus "/files".
    env.insert("ZERBANO_PUBLIC_URL", "https://cloud.example.com");
    env.insert("ZERBANO_STORAGE_DIR", "/data/files");
    const auto t = ServicesSettings::fromEnvironment(env, "/srv/cloud", "http://10.0.0.5:8765");
    EXPECT_EQ(t.publicBaseUrl, "https://cloud.example.com");
    EXPECT_EQ(t.storageFolder, "/data/files");
}

}  // namespace
