#pragma once
// The mahjong client's sounds: the looped background music, the quick-phrase
// voices and the spoken tiles and claims, in the voice of the seat that acts
// (male or female, a different voice for each seat). Sound data come from
// the resource packages. A spoken code has up to three recordings, played in
// turn (1, 2, 0, 1, ...; missing ones skipped) and kept in memory once read.
// Only one speech and one phrase sound exist at a time: a new one ends the
// previous even while it plays.
//
// The frame pauses the music and stops speech while another program owns the
// foreground (followFocus); quick phrases ignore that switch. Failures leave
// the table silent and change nothing else.

#include "platform/audio/AudioSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CuMJSoundMgr {
public:
    // Speech codes beside the tile codes 0-36.
    static constexpr uint8_t kPeng = 60;
    static constexpr uint8_t kKong = 61;          // on a discard, or added to a peng
    static constexpr uint8_t kDoubleChoice0 = 62; // dealer doubling choices 0-2: 62-64
    static constexpr uint8_t kFollow = 65;
    static constexpr uint8_t kConcealedKong = 66;
    static constexpr uint8_t kSpecialWin = 99;
    static constexpr uint8_t kWinBase = 100; // + the win-voice number
    static constexpr uint8_t kRecordings = 3;
    static constexpr uint16_t kUnseated = 4;
    static constexpr float kMusicVolume = 0.2f;
    static constexpr const char* kMusicPath = "/mjsound/bg.wav";

    // Reads a package entry's bytes; false when it is missing.
    using Reader = std::function<bool(const std::string& path, std::vector<uint8_t>& out)>;

    // Reads from the program's resource packages.
    CuMJSoundMgr();
    explicit CuMJSoundMgr(Reader reader);
    ~CuMJSoundMgr();
    CuMJSoundMgr(const CuMJSoundMgr&) = delete;
    CuMJSoundMgr& operator=(const CuMJSoundMgr&) = delete;

    // Opens the mixer (an open one is released first).
    void init();
    // Starts the looped music at a fifth of full volume; true even when the file is missing.
    bool playBgMusic();
    void setBgMusicPlaying(bool playing);
    void setSpeakEnabled(bool enabled) { m_speakEnabled = enabled; }
    // The window owns the foreground or not; the player's music and speech settings.
    void followFocus(bool foreground, bool musicOn, bool speechOn);
    // seatIndex: 0-3 East to North, 4 for a player not seated. False when the file is missing.
    bool playSlang(bool male, uint16_t seatIndex, uint8_t phrase);
    // False while speech is off or when no recording of the code exists.
    bool speakCard(uint8_t code, bool male, uint16_t seatIndex);
    void release();

    static std::string speechPath(uint8_t code, bool male, uint16_t seatIndex, uint8_t recording);
    static std::string slangPath(bool male, uint16_t seatIndex, uint8_t phrase);

    // What was last started, for the table and its tests.
    bool speakEnabled() const { return m_speakEnabled; }
    bool bgMusicPlaying() const { return m_musicPlaying; }
    bool hasBgMusic() const { return m_bgSound != nullptr; }
    const std::string& lastSpeech() const { return m_lastSpeech; }
    const std::string& lastSlang() const { return m_lastSlang; }

private:
    struct CacheEntry {
        std::vector<uint8_t> data[kRecordings];
        uint8_t lastPlayed = 0;
    };
    static uint32_t speechKey(uint8_t code, bool male, uint16_t seatIndex);
    // Replaces the sound in slot by a new one made from data and plays it once.
    bool playOnce(platform::audio::Sound*& slot, const std::vector<uint8_t>& data, float volume);

    Reader m_reader;
    std::unique_ptr<platform::audio::AudioSystem> m_system;
    std::map<uint32_t, CacheEntry> m_speechCache;
    platform::audio::Sound* m_speechSound = nullptr;
    platform::audio::Sound* m_slangSound = nullptr;
    platform::audio::Sound* m_bgSound = nullptr;
    platform::audio::AudioSystem::Channel m_bgChannel;
    bool m_speakEnabled = true;
    bool m_musicPlaying = false;
    std::recursive_mutex m_lock;
    std::string m_lastSpeech;
    std::string m_lastSlang;
};
