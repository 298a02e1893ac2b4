#pragma once
// The mahjong client without its window: the game context, the request
// sender and the handlers, fed on the UI thread with what the network thread
// received. process() runs one item: a server reply first goes to the request
// that waits for it, then every command to its handler.

#include "pavilion/game/CuMJGameContext.h"
#include "pavilion/game/CuMJGameMsgThread.h"
#include "pavilion/game/CuMJHandlers.h"
#include "pavilion/game/CuMJRequest.h"

#include <memory>

class CuMJClientCore {
public:
    // table: the table's operations (the null table when none is given).
    CuMJClientCore(IuMJTable* table, CuMJHandlers::Hooks hooks);
    ~CuMJClientCore();

    void process(CuMJWorkItem& item);
    // Whether the item ends the player's table: the lobby's quit or its
    // order off the server, or the server's notice that the player left.
    bool endsTable(const CuMJWorkItem& item) const;
    // The network thread's close: ask to reconnect while the dialog is
    // enabled; true to connect again.
    bool onClosed();

    CuMJGameContext& context() { return m_context; }
    CuMJRequest& request() { return m_request; }
    CuMJHandlers& handlers() { return m_handlers; }

private:
    IuMJTable m_nullTable;
    CuMJGameContext m_context;
    CuMJRequest m_request{m_context};
    CuMJHandlers m_handlers;
};
