/*
 * Encrypts texts with a key kept in a file, using libsodium's secretbox. forFolder() reads the
 * key, or makes and stores one when asked; seal() and open() then work from the key in memory
 * alone. Sealed text is the base64 of nonce, authentication tag and ciphertext in that order, so
 * open() needs nothing but the text and the same key.
 */
#include "platform/settings/SecretBox.h"

#include "platform/os/FileWrite.h"

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::settings {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Exactly kKeyBytes from a regular file of that size (a link is not followed).
bool readKey(const std::string& path, std::array<uint8_t, SecretBox::kKeyBytes>& key)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(key.size());
    if (ok) {
        size_t got = 0;
        while (got < key.size()) {
            const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        ok = got == key.size();
    }
    ::close(fd);
    return ok;
}

}

std::optional<SecretBox> SecretBox::forFolder(const std::string& folder, bool create)
{
    if (!sodiumReady())
        return std::nullopt;
    SecretBox box;
    const std::string path = folder + "/" + kKeyFileName;
    if (readKey(path, box.m_key))
        return box;
    // Any failed read counts as having no key. With create, a new key then takes the file's place,
    // and texts sealed with an earlier key no longer open.
    if (!create)
        return std::nullopt;
    crypto_secretbox_keygen(box.m_key.data());
    const std::string_view bytes(reinterpret_cast<const char*>(box.m_key.data()), box.m_key.size());
    // A key that cannot be stored is not handed out, since what it sealed could not be opened
    // after a restart.
    if (!platform::os::replaceFile(path, bytes, 0600))
        return std::nullopt;
    return box;
}

// Each copy holds its own key bytes and wipes them when it goes, including the local one in
// forFolder().
SecretBox::~SecretBox() { sodium_memzero(m_key.data(), m_key.size()); }
SecretBox::SecretBox(const SecretBox& other) : m_key(other.m_key) {}
SecretBox& SecretBox::operator=(const SecretBox& other)
{
    m_key = other.m_key;
    return *this;
}

std::string SecretBox::seal(std::string_view plain) const
{
    // For 5 plain bytes, 24 of nonce, 16 of tag and 5 of ciphertext make 45, which become 60
    // base64 characters plus a null that the last resize() cuts off.
    std::vector<uint8_t> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    uint8_t* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const uint8_t*>(plain.data()),
                          plain.size(), nonce, m_key.data());
    std::string text(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.find('\0'));
    return text;
}

bool SecretBox::open(std::string_view sealed, std::string& plain) const
{
    // An upper bound for the decoded size: 60 characters give room for 48 bytes, of which 45 are
    // used.
    std::vector<uint8_t> box(sealed.size() / 4 * 3 + 3);
    size_t length = 0;
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL)
            != 0
        || length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    const uint8_t* nonce = box.data();
    const size_t cipherLength = length - crypto_secretbox_NONCEBYTES;
    std::string out(cipherLength - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<uint8_t*>(out.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   cipherLength, nonce, m_key.data())
        != 0)
        return false;
    // Reached only once the tag has matched, so a failed open() leaves the caller's plain as it
    // was.
    plain = std::move(out);
    return true;
}

}
