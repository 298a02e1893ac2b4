/*
 * Keeps the client's switches and last camera as decimal text in the settings store. Readers go
 * through readWordIfStored(), which turns unreadable text into a missing value, and the callers
 * then fall back to a default. startCamera() joins the pieces: it checks the switch, reads both
 * points and clamps them before use.
 */
#include "pavilion/side/CuMJSettings.h"

#include "foundation/core/Utf8.h"
#include "platform/settings/SettingsStore.h"

#include <charconv>
#include <cstring>

using platform::gfx::Vec3;
using platform::settings::SettingsStore;

namespace {

// The bits are copied, not converted, so no digits are lost: 1.0f is stored as 1065353216, and
// floatOf turns that back into 1.0f.
uint32_t bitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float floatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// NaN fails both comparisons and comes back unchanged, so callers must sort it out first.
float within(float value, float low, float high) { return value > high ? high : value < low ? low : value; }

}

CuMJSettings::CuMJSettings() : m_folder(SettingsStore::defaultFolder()) {}

CuMJSettings::CuMJSettings(std::string folder) : m_folder(std::move(folder)) {}

bool CuMJSettings::readWordIfStored(std::string_view name, uint32_t& out) const
{
    SettingsStore store(m_folder);
    store.load();
    std::u16string text;
    if (!store.getText(kKey, name, text))
        return false;
    const std::string digits = NzFoundation::utf16ToUtf8(text);
    uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text has to be one unsigned number that fits 32 bits: "12a" stops early, "-1" does
    // not parse and "4294967296" is out of range. In each case out keeps its old value.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return false;
    out = value;
    return true;
}

uint32_t CuMJSettings::readWord(std::string_view name, uint32_t fallback) const
{
    uint32_t value = fallback;
    return readWordIfStored(name, value) ? value : fallback;
}

void CuMJSettings::writeWord(std::string_view name, uint32_t value)
{
    SettingsStore store(m_folder);
    // Loaded first, so the new value is added to what is stored now and not to an empty store.
    store.load();
    store.setText(kKey, name, NzFoundation::utf8ToUtf16(std::to_string(value)));
    store.save();
}

bool CuMJSettings::readVector(const char* prefix, Vec3& out) const
{
    uint32_t x, y, z;
    const std::string p(prefix);
    if (!readWordIfStored(p + "X", x) || !readWordIfStored(p + "Y", y) || !readWordIfStored(p + "Z", z))
        return false;
    out = {floatOf(x), floatOf(y), floatOf(z)};
    return true;
}

void CuMJSettings::setCamera(const Vec3& eye, const Vec3& at)
{
    // One read and one write for all six values.
    SettingsStore store(m_folder);
    store.load();
    auto put = [&](const char* name, float v) {
        store.setText(kKey, name, NzFoundation::utf8ToUtf16(std::to_string(bitsOf(v))));
    };
    put("CameraX", eye.x), put("CameraY", eye.y), put("CameraZ", eye.z);
    put("LookAtX", at.x), put("LookAtY", at.y), put("LookAtZ", at.z);
    store.save();
}

void CuMJSettings::clampCamera(Vec3& eye, Vec3& at)
{
    // Anything but a finite number in range (NaN included) takes the default of its axis.
    if (!(eye.x >= -0.01f && eye.x <= 0.01f))
        eye.x = 0;
    // A value compares unequal to itself only when it is NaN, which takes the default. Other
    // heights move to the nearer limit: 100 becomes 85 and 10 becomes 41. The same holds for at.z
    // below.
    eye.y = eye.y == eye.y ? within(eye.y, 41.0f, 85.0f) : 73.0f;
    if (!(eye.z >= -98.6f && eye.z <= -98.4f))
        eye.z = -98.5f;
    if (!(at.x >= -0.01f && at.x <= 0.01f))
        at.x = 0;
    if (!(at.y >= -0.01f && at.y <= 0.01f))
        at.y = 0;
    at.z = at.z == at.z ? within(at.z, -7.6f, -3.2f) : -4.4000053f;
}

void CuMJSettings::startCamera(const Vec3& defaultEye, const Vec3& defaultAt, Vec3& eye, Vec3& at) const
{
    // The defaults go in first so that every early return leaves a usable camera. The saved eye
    // and look-at point replace them only as a pair.
    eye = defaultEye;
    at = defaultAt;
    Vec3 savedEye, savedAt;
    if (!enableLastCameraPos() || !cameraPos(savedEye) || !lookAt(savedAt))
        return;
    clampCamera(savedEye, savedAt);
    eye = savedEye;
    at = savedAt;
}
