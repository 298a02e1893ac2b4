/*
 * Holds the process-wide handler pointer, atomic so that threads can swap and read it.
 */
#include "pavilion/commands/IgMjCommandHandler.h"

#include <atomic>

namespace {
std::atomic<IgMjCommandHandler*> g_handler{nullptr};
}

void IgMjCommandHandler::install(IgMjCommandHandler* handler)
{
    g_handler.store(handler);
}

IgMjCommandHandler* IgMjCommandHandler::installed()
{
    return g_handler.load();
}
