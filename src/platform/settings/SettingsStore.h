#pragma once
// The user's settings: values under hierarchical keys ("Software\Orvane\Login"),
// as the registry under the current user held them. Key paths and value
// names compare without regard to ASCII case. The store lives in
// "<folder>/settings.xml" (mode 0600), written whole to a file beside it and
// renamed, so a failed save loses nothing:
//
//   <settings>
//     <value key="Software\Orvane\Login" name="user0" data="demo"/>
//     <secret key="Software\Orvane\Login" name="pass0" data="(base64)"/>
//   </settings>
//
// A secret value (a remembered password) is sealed with the user's own key
// (SecretBox.h) and never written in the clear; one that does not open (its
// key gone, the text altered) reads as missing.
//
// Not thread-safe; one owner at a time.

#include <string>
#include <string_view>
#include <vector>

namespace platform::settings {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.xml";
    // More than this many values, or a file larger than kMaxFileBytes, is not read.
    static constexpr size_t kMaxValues = 10000;
    static constexpr size_t kMaxFileBytes = 4 << 20;

    // folder: where the files live (the program's configuration folder by default).
    explicit SettingsStore(std::string folder = defaultFolder());
    static std::string defaultFolder();

    // Reads the file; false (and an empty store) when it is missing or not a settings file.
    bool load();
    // Writes the file; false when it could not be written (the old one stays).
    bool save() const;
    // The file's text in and out (load and save use these).
    bool parse(std::string_view xml);
    std::string toXml() const;

    bool getText(std::string_view key, std::string_view name, std::u16string& out) const;
    void setText(std::string_view key, std::string_view name, const std::u16string& value);
    bool getSecret(std::string_view key, std::string_view name, std::u16string& out) const;
    // False when no key could be had to seal it with (nothing is stored then).
    bool setSecret(std::string_view key, std::string_view name, const std::u16string& value);
    bool hasValue(std::string_view key, std::string_view name) const;
    void deleteValue(std::string_view key, std::string_view name);
    // The key, its values and every key below it.
    void deleteKey(std::string_view key);
    size_t valueCount() const { return m_values.size(); }

private:
    struct Value {
        std::string key, name;
        bool secret = false;
        std::string data; // UTF-8 text, or the sealed secret
    };
    const Value* find(std::string_view key, std::string_view name) const;
    void put(std::string_view key, std::string_view name, bool secret, std::string data);

    std::string m_folder;
    std::vector<Value> m_values;
};

}
