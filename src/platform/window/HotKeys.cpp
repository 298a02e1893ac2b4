/*
 * Keeps one program-wide table of hot keys, which registering, removing and posting each go
 * through under the same mutex. Entries hold a window's id rather than a pointer, so one can
 * outlast its window until the next registration sweeps it out.
 */
#include "platform/window/HotKeys.h"

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::window {

namespace {

struct HotKey {
    WindowId window;
    uint32_t id, modifiers, key;
};

std::mutex g_lock;
std::vector<HotKey> g_keys;

}

bool registerHotKey(Window& window, uint32_t id, uint32_t modifiers, uint32_t key)
{
    if (!window.isAlive())
        return false;
    std::lock_guard<std::mutex> guard(g_lock);
    // Hot keys of windows that are gone are free again.
    std::erase_if(g_keys, [](const HotKey& k) { return WindowSystem::find(k.window) == nullptr; });
    // Two clashes refuse: the same combination in any window, or the same id again in this one. A
    // window's id 1 must be unregistered before it can name another key.
    for (const HotKey& k : g_keys)
        if ((k.modifiers == modifiers && k.key == key) || (k.window == window.id() && k.id == id))
            return false;
    g_keys.push_back({window.id(), id, modifiers, key});
    return true;
}

bool unregisterHotKey(Window& window, uint32_t id)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return std::erase_if(g_keys, [&](const HotKey& k) { return k.window == window.id() && k.id == id; }) > 0;
}

bool postHotKey(uint32_t modifiers, uint32_t key)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (const HotKey& k : g_keys)
        if (k.modifiers == modifiers && k.key == key)
            return WindowSystem::postMessageTo(k.window, MsgHotKey, k.id, 0);
    return false;
}

}
