// The settings store: values read back exactly after a save, keys deleted
// with what lies below them, secrets sealed so the files never hold them in
// the clear, and a secret that was altered or lost its key read as missing.
#include "platform/settings/SecretBox.h"
#include "platform/settings/SettingsStore.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::settings::SecretBox;
using platform::settings::SettingsStore;

namespace {

const char kLogin[] = "Software\\Orvane\\Login";

unsigned modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(SettingsStore, ValuesReadBackExactlyAfterASave)
{
    testsupport::TempFolder dir("settings");
    const std::pair<const char*, std::u16string> values[] = {
        {"user0", u"  demo  "},          // blanks kept as they are
        {"user1", u"a<b>&\"c'"},          // markup characters
        {"user2", u"玩家一号"},           // Chinese
        {"user3", u"two\nlines\tand\rtab"}, // control characters
        {"user4", u""},
    };
    {
        SettingsStore store(dir.path().string());
        for (const auto& [name, value] : values)
            store.setText(kLogin, name, value);
        store.setText("Software\\Orvane", "version", u"1");
        ASSERT_TRUE(store.save());
    }
    EXPECT_EQ(modeOf(dir.file(SettingsStore::kFileName)), 0600u);
    SettingsStore again(dir.path().string());
    ASSERT_TRUE(again.load());
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name);
        std::u16string read;
        ASSERT_TRUE(again.getText(kLogin, name, read));
        EXPECT_EQ(read, value);
    }
    // Key paths and names compare without case, separators normalised.
    std::u16string read;
    EXPECT_TRUE(again.getText("software/ORVANE/login\\", "USER2", read));
    EXPECT_EQ(read, u"玩家一号");
    EXPECT_FALSE(again.getText(kLogin, "user9", read));
}

TEST(SettingsStore, DeletingAKeyTakesWhatLiesBelowIt)
{
    testsupport::TempFolder dir("settings");
    SettingsStore store(dir.path().string());
    store.setText(kLogin, "user0", u"a");
    store.setText("Software\\Orvane\\Login\\Extra", "x", u"b");
    store.setText("Software\\Orvane\\Login2", "user0", u"c");
    store.setText("Software\\Orvane", "y", u"d");
    store.deleteKey("software\\orvane\\login");
    EXPECT_FALSE(store.hasValue(kLogin, "user0"));
    EXPECT_FALSE(store.hasValue("Software\\Orvane\\Login\\Extra", "x"));
    EXPECT_TRUE(store.hasValue("Software\\Orvane\\Login2", "user0"));
    EXPECT_TRUE(store.hasValue("Software\\Orvane", "y"));
    store.setText("Software\\Orvane", "y", u"e"); // replaced, not added
    EXPECT_EQ(store.valueCount(), 2u);
}

TEST(SettingsStore, SecretsAreSealedAndNeverInTheClear)
{
    testsupport::TempFolder dir("settings");
    const std::u16string password = u"demo-pass1-密码";
    {
        SettingsStore store(dir.path().string());
        ASSERT_TRUE(store.setSecret(kLogin, "pass0", password));
        store.setText(kLogin, "user0", u"demo");
        ASSERT_TRUE(store.save());
    }
    const std::string key = dir.file(SecretBox::kKeyFileName);
    EXPECT_EQ(modeOf(key), 0600u);
    const std::string file = testsupport::TempFolder::read(dir.file(SettingsStore::kFileName));
    EXPECT_EQ(file.find("demo-pass1"), std::string::npos) << file;
    EXPECT_NE(file.find("<secret"), std::string::npos) << file;
    EXPECT_EQ(testsupport::TempFolder::read(key).find("demo-pass1"), std::string::npos);

    SettingsStore again(dir.path().string());
    ASSERT_TRUE(again.load());
    std::u16string read;
    ASSERT_TRUE(again.getSecret(kLogin, "pass0", read));
    EXPECT_EQ(read, password);
    EXPECT_FALSE(again.getText(kLogin, "pass0", read)); // a secret is not a text
    EXPECT_FALSE(again.getSecret(kLogin, "user0", read)); // nor a text a secret

    // Two seals of one secret differ (a fresh nonce each).
    auto box = SecretBox::forFolder(dir.path().string(), false);
    ASSERT_TRUE(box);
    EXPECT_NE(box->seal("x"), box->seal("x"));
}

TEST(SettingsStore, AnAlteredOrOrphanedSecretReadsAsMissing)
{
    testsupport::TempFolder dir("settings");
    {
        SettingsStore store(dir.path().string());
        ASSERT_TRUE(store.setSecret(kLogin, "pass0", u"hunter2"));
        ASSERT_TRUE(store.save());
    }
    std::string file = testsupport::TempFolder::read(dir.file(SettingsStore::kFileName));
    const size_t data = file.find("data=\"") + 6;
    std::string altered = file;
    altered[data + 30] = altered[data + 30] == 'A' ? 'B' : 'A';
    SettingsStore store(dir.path().string());
    ASSERT_TRUE(store.parse(altered));
    std::u16string read;
    EXPECT_FALSE(store.getSecret(kLogin, "pass0", read));
    for (const char* broken : {"!!!", "", "QUJD"}) { // not base64; empty; shorter than a box
        std::string text = file;
        text.replace(data, file.find('"', data) - data, broken);
        ASSERT_TRUE(store.parse(text));
        EXPECT_FALSE(store.getSecret(kLogin, "pass0", read)) << broken;
    }
    // A lost or broken key file: the secret is gone, and reading makes no new key.
    ASSERT_TRUE(store.parse(file));
    dir.write(SecretBox::kKeyFileName, "short");
    EXPECT_FALSE(store.getSecret(kLogin, "pass0", read));
    EXPECT_EQ(testsupport::TempFolder::read(dir.file(SecretBox::kKeyFileName)), "short");
}

TEST(SettingsStore, WhatIsNotASettingsFileLoadsNothing)
{
    testsupport::TempFolder dir("settings");
    SettingsStore store(dir.path().string());
    EXPECT_FALSE(store.load()); // no file yet
    const char* texts[] = {"", "not xml", "<other><value key=\"k\" name=\"n\" data=\"d\"/></other>",
                           "<settings><value key=\"k\" name=\"n\" data=\"d\">"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        store.setText("k", "old", u"x");
        EXPECT_FALSE(store.parse(text));
        EXPECT_EQ(store.valueCount(), 0u);
    }
    // A value without a name is skipped; the rest is read.
    ASSERT_TRUE(store.parse("<settings><value key=\"k\" data=\"d\"/><value key=\"k\" name=\"n\" data=\"d\"/></settings>"));
    EXPECT_EQ(store.valueCount(), 1u);
}

// A file that names one value twice, once plain and once sealed, keeps the
// later entry, and what is written from it reads back the same.
TEST(SettingsStore, TheLaterEntryForANameWinsAndTheFileReadsBackInOrder)
{
    testsupport::TempFolder dir("settings");
    SettingsStore store(dir.path().string());
    ASSERT_TRUE(store.parse("<settings><value key=\"k\" name=\"x\" data=\"1\"/><secret key=\"k\" name=\"X\" data=\"2\"/>"
                            "<value key=\"k\" name=\"y\" data=\"3\"/></settings>"));
    std::u16string text;
    EXPECT_FALSE(store.getText("k", "x", text)); // now a secret
    ASSERT_TRUE(store.getText("k", "y", text));
    EXPECT_EQ(text, u"3");
    const std::string written = store.toXml();
    EXPECT_LT(written.find("<secret"), written.find("name=\"y\""));
    SettingsStore again(dir.path().string());
    ASSERT_TRUE(again.parse(written));
    EXPECT_EQ(again.toXml(), written);
}

}
