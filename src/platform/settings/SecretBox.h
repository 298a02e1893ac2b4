#pragma once
// Sealing short secrets (a remembered password) for the settings file: an
// authenticated secret-key box (XSalsa20-Poly1305) under a per-user key kept
// in its own file, mode 0600, beside the settings. A sealed text is base64
// of nonce, tag and cipher text; opening fails for anything altered or
// sealed under another key.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::settings {

class SecretBox {
public:
    static constexpr size_t kKeyBytes = 32;
    static constexpr const char* kKeyFileName = "settings.key";

    // The box of the key file in folder. create: make a new key when there
    // is none (or the file is not a key). Nothing when no key can be had.
    static std::optional<SecretBox> forFolder(const std::string& folder, bool create);
    ~SecretBox();
    SecretBox(const SecretBox& other);
    SecretBox& operator=(const SecretBox& other);

    std::string seal(std::string_view plain) const;
    bool open(std::string_view sealed, std::string& plain) const;

private:
    SecretBox() = default;
    std::array<uint8_t, kKeyBytes> m_key{};
};

}
