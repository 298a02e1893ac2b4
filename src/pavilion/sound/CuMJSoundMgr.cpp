/*
 * Turns a code or phrase into a package path, reads the bytes through m_reader and hands them to
 * the mixer. Speech, phrases and music have one sound slot each, and playOnce replaces what the
 * first two hold. Speech goes through m_speechCache, which also remembers missing recordings,
 * while phrases and music are read again at each call. init has to open the mixer before sounds
 * can play, and release drops mixer, slots and cache together.
 */
#include "pavilion/sound/CuMJSoundMgr.h"

#include "foundation/core/CzByteStream.h"
#include "toolkit/IuPackageMgr.h"

#include <cstdio>

using platform::audio::AudioSystem;
using platform::audio::Sound;

namespace {

bool readFromPackages(const std::string& path, std::vector<uint8_t>& out)
{
    IuPackageMgr* packages = getPackageMgr();
    if (!packages)
        return false;
    NzFoundation::CzByteStream stream(100);
    if (!packages->getData(NzFoundation::CzString(path.c_str()), stream))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(stream.data());
    out.assign(bytes, bytes + stream.size());
    // An entry of zero bytes counts as missing.
    return !out.empty();
}

const char* sexName(bool male) { return male ? "male" : "female"; }

}

CuMJSoundMgr::CuMJSoundMgr() : CuMJSoundMgr(readFromPackages) {}

CuMJSoundMgr::CuMJSoundMgr(Reader reader) : m_reader(std::move(reader)), m_system(std::make_unique<AudioSystem>()) {}

CuMJSoundMgr::~CuMJSoundMgr() { release(); }

void CuMJSoundMgr::init()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The sounds belong to the mixer, so pointers from an earlier one are forgotten before init
    // replaces it.
    m_speechSound = m_slangSound = m_bgSound = nullptr;
    m_bgChannel = {};
    m_system->init(AudioSystem::kDefaultChannels);
}

// The seat is written from 1: code 60, female, seat 0, recording 1 gives
// mjsound/female/female1_card60_1.mp3, and an unseated player (4) gets voice 5.
std::string CuMJSoundMgr::speechPath(uint8_t code, bool male, uint16_t seatIndex, uint8_t recording)
{
    char path[96];
    std::snprintf(path, sizeof path, "mjsound/%s/%s%d_card%d_%d.mp3", sexName(male), sexName(male), seatIndex + 1, code,
                  recording);
    return path;
}

std::string CuMJSoundMgr::slangPath(bool male, uint16_t seatIndex, uint8_t phrase)
{
    char path[96];
    std::snprintf(path, sizeof path, "mjsound/mjSlangSound/%s/%s%d_slang%d.mp3", sexName(male), sexName(male),
                  seatIndex + 1, phrase);
    return path;
}

uint32_t CuMJSoundMgr::speechKey(uint8_t code, bool male, uint16_t seatIndex)
{
    // The code fills bits 0-7, the seat bits 8-23 and the sex bit 31, so no two voices share a
    // key: code 60, male, seat 2 gives 0x8000023C.
    return code | (uint32_t(seatIndex) << 8) | (male ? 0x80000000u : 0u);
}

bool CuMJSoundMgr::playBgMusic()
{
    std::vector<uint8_t> data;
    // Reading comes first, so a missing file leaves music that already plays untouched.
    if (!m_reader(kMusicPath, data))
        return true;
    if (m_bgSound) {
        m_system->stop(m_bgChannel);
        m_system->releaseSound(m_bgSound);
    }
    m_bgSound = m_system->createSound(data.data(), data.size());
    if (!m_bgSound)
        return true;
    m_system->setLooping(m_bgSound, true);
    m_bgChannel = m_system->play(m_bgSound);
    m_system->setVolume(m_bgChannel, kMusicVolume);
    m_musicPlaying = m_bgChannel.valid();
    return true;
}

void CuMJSoundMgr::setBgMusicPlaying(bool playing)
{
    if (!m_bgChannel.valid() || playing == m_musicPlaying)
        return;
    m_system->setPaused(m_bgChannel, !playing);
    m_musicPlaying = playing;
}

void CuMJSoundMgr::followFocus(bool foreground, bool musicOn, bool speechOn)
{
    setBgMusicPlaying(foreground && musicOn);
    // This only bars new speech; a line already playing is not cut off here.
    setSpeakEnabled(foreground && speechOn);
}

bool CuMJSoundMgr::playOnce(Sound*& slot, const std::vector<uint8_t>& data, float volume)
{
    // The old sound goes first, and a failed createSound leaves the slot null, so the next call
    // has no stale sound to release.
    if (slot)
        m_system->releaseSound(slot);
    slot = m_system->createSound(data.data(), data.size());
    if (!slot)
        return false;
    m_system->setLooping(slot, false);
    AudioSystem::Channel channel = m_system->play(slot);
    m_system->setVolume(channel, volume);
    return true;
}

bool CuMJSoundMgr::playSlang(bool male, uint16_t seatIndex, uint8_t phrase)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const std::string path = slangPath(male, seatIndex, phrase);
    std::vector<uint8_t> data;
    if (!m_reader(path, data))
        return false;
    m_lastSlang = path;
    playOnce(m_slangSound, data, 1.0f);
    return true;
}

bool CuMJSoundMgr::speakCard(uint8_t code, bool male, uint16_t seatIndex)
{
    if (!m_speakEnabled)
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const uint32_t key = speechKey(code, male, seatIndex);
    auto it = m_speechCache.find(key);
    if (it == m_speechCache.end()) {
        CacheEntry entry;
        for (uint8_t r = 0; r < kRecordings; ++r)
            if (!m_reader(speechPath(code, male, seatIndex, r), entry.data[r]))
                entry.data[r].clear();
        // Stored even when every recording is missing, so a silent code is not looked up in the
        // packages again until release.
        it = m_speechCache.emplace(key, std::move(entry)).first;
    }
    CacheEntry& entry = it->second;
    // The recording after the one played last that exists, going round.
    uint8_t chosen = kRecordings;
    for (uint8_t step = 1; step <= kRecordings; ++step) {
        // lastPlayed starts at 0, so the first call tries 1, 2, 0; with only recording 0 present,
        // step 3 comes back to it and it repeats each time.
        const uint8_t r = (entry.lastPlayed + step) % kRecordings;
        if (!entry.data[r].empty()) {
            chosen = r;
            break;
        }
    }
    if (chosen == kRecordings)
        return false;
    entry.lastPlayed = chosen;
    m_lastSpeech = speechPath(code, male, seatIndex, chosen);
    playOnce(m_speechSound, entry.data[chosen], 1.0f);
    return true;
}

void CuMJSoundMgr::release()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_system->release();
    m_speechSound = m_slangSound = m_bgSound = nullptr;
    m_bgChannel = {};
    m_musicPlaying = false;
    m_speechCache.clear();
}
