#pragma once
// The mahjong client's own settings in the user's settings store, under
// "Software\Orvane\Setting\MJ": tile speech and background music (on unless
// switched off), whether the last camera comes back at the next start (off
// unless switched on), and that camera's eye and look-at point. Numbers are
// kept as 32-bit words, the camera's as the bits of their floats, so they
// come back exactly. Every call reads the store anew and every change is
// written at once; a value that cannot be read counts as missing.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

class CuMJSettings {
public:
    static constexpr const char* kKey = "Software\\Orvane\\Setting\\MJ";

    // folder: where the settings file lives (the user's configuration folder by default).
    CuMJSettings();
    explicit CuMJSettings(std::string folder);

    bool enableSpeakCard() const { return readWord("EnableSpeakCard", 1) != 0; }
    bool enableBgMusic() const { return readWord("EnableBgMusic", 1) != 0; }
    bool enableLastCameraPos() const { return readWord("EnableLastCameraPos", 0) != 0; }
    void setEnableSpeakCard(bool on) { writeWord("EnableSpeakCard", on ? 1 : 0); }
    void setEnableBgMusic(bool on) { writeWord("EnableBgMusic", on ? 1 : 0); }
    void setEnableLastCameraPos(bool on) { writeWord("EnableLastCameraPos", on ? 1 : 0); }

    // False (out untouched) unless all three values are stored.
    bool cameraPos(platform::gfx::Vec3& out) const { return readVector("Camera", out); }
    bool lookAt(platform::gfx::Vec3& out) const { return readVector("LookAt", out); }
    void setCamera(const platform::gfx::Vec3& eye, const platform::gfx::Vec3& at);

    // The camera the table starts with: the saved one within the table's
    // limits when restoring is on and one is saved, else the given default.
    void startCamera(const platform::gfx::Vec3& defaultEye, const platform::gfx::Vec3& defaultAt,
                     platform::gfx::Vec3& eye, platform::gfx::Vec3& at) const;
    // The saved camera brought within the table's limits.
    static void clampCamera(platform::gfx::Vec3& eye, platform::gfx::Vec3& at);

private:
    uint32_t readWord(std::string_view name, uint32_t fallback) const;
    bool readWordIfStored(std::string_view name, uint32_t& out) const;
    void writeWord(std::string_view name, uint32_t value);
    bool readVector(const char* prefix, platform::gfx::Vec3& out) const;

    std::string m_folder;
};
