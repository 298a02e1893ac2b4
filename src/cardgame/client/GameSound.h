#pragma once
// The table's short sound effects: ten wave files read from the resource
// packages into memory at start-up and played by a small index. A sound still
// playing is not stopped: plays overlap on free channels.
//
//   0 drawCard  1 discard  2 (none)  3 rocket  4 timeout  5..9 tl1..tl5  10 mistake
//
// UI thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace cardgame {

class GameSound {
public:
    static constexpr uint32_t kSlots = 11;

    GameSound();
    // A game's own table: files by play index (null: the index plays nothing).
    explicit GameSound(std::vector<const char*> files);
    virtual ~GameSound();
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;

    // Reads the files from the packages; a missing file leaves its index silent.
    void load();
    // Plays one sound once at full volume; an index past the table, or one
    // without a sound, plays nothing.
    virtual void play(uint32_t index);
    bool isLoaded(uint32_t index) const;

    // The landlord table's files.
    static const char* fileOf(uint32_t index);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
