#pragma once
// The lobby's one requester: every request to the lobby server and every
// command written into a game client's pipe is built, numbered and sent here.
// A caller that expects an answer passes its callback and a time-out in
// seconds; the reply, or the time-out, reaches that callback on the UI thread
// (replies are dispatched there by the message thread's posted tasks,
// time-outs are posted there from the timer thread). A callback removed with
// removeCallBack() is never called again.
//
// Sends on the server channel hold the channel lock, and the message thread
// takes the channel away under the same lock before it closes it, so no send
// ever meets a closed descriptor.

#include "atrium/core/CuUiQueue.h"
#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzString.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "foundation/messaging/CzRequestTable.h"
#include "foundation/messaging/CzTimerTable.h"

#include <cstdint>
#include <functional>
#include <map>

class IuRequest {
public:
    virtual ~IuRequest() = default;
    virtual bool login(const NzFoundation::CzString& userName, const NzFoundation::CzString& password,
                       uint16_t domain, NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds) = 0;
    virtual bool locationChange(uint32_t locationId, NzMessaging::IzCmdCallBack* callback,
                                uint32_t timeoutSeconds) = 0;
    virtual bool getUserSizeFromLocation(const uint32_t* locationIds, uint32_t count,
                                         NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds) = 0;
    virtual bool getUserIdsFormOneLocations(uint32_t locationId, uint32_t pageNo,
                                            NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds) = 0;
    virtual bool getOneUserIdFormLocations(const uint32_t* locationIds, uint32_t count,
                                           NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds) = 0;
    virtual bool getUserInfo(const uint32_t* userIds, uint32_t count, uint32_t infoMask, uint32_t reserved,
                             NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds) = 0;
    virtual bool autoJoin(uint32_t locationId, uint32_t chairCount, NzMessaging::IzCmdCallBack* callback,
                          uint32_t timeoutSeconds) = 0;
    virtual bool joinGame(NzMessaging::CzPipeChannel& pipe, uint32_t serverAddress, uint16_t port, uint32_t chairId,
                          uint8_t seatIndex, const NzFoundation::CzString& checkText) = 0;
    virtual bool quitGame(NzMessaging::CzPipeChannel& pipe) = 0;
    virtual bool userLeaveGameServer(NzMessaging::CzPipeChannel& pipe) = 0;
    virtual uint32_t setFrameValue(uint32_t userId) = 0;
    virtual uint32_t getFrameValue() const = 0;
    virtual void setChannel(NzMessaging::CzMsgChannel channel) = 0;
    virtual bool dispatchReply(uint32_t sourceId, NzMessaging::CzCommand* command, bool timedOut) = 0;
    virtual void removeCallBack(NzMessaging::IzCmdCallBack* callback) = 0;
    virtual uint8_t setExiting(uint8_t exiting) = 0;
};

class CuRequest : public IuRequest {
public:
    static constexpr int kSendTimeoutMs = 800;

    explicit CuRequest(CuUiQueue& ui);
    ~CuRequest() override;
    CuRequest(const CuRequest&) = delete;
    CuRequest& operator=(const CuRequest&) = delete;

    bool login(const NzFoundation::CzString& userName, const NzFoundation::CzString& password, uint16_t domain,
               NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds) override;
    bool locationChange(uint32_t locationId, NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds) override;
    bool getUserSizeFromLocation(const uint32_t* locationIds, uint32_t count, NzMessaging::IzCmdCallBack* callback,
                                 uint32_t timeoutSeconds) override;
    bool getUserIdsFormOneLocations(uint32_t locationId, uint32_t pageNo, NzMessaging::IzCmdCallBack* callback,
                                    uint32_t timeoutSeconds) override;
    bool getOneUserIdFormLocations(const uint32_t* locationIds, uint32_t count, NzMessaging::IzCmdCallBack* callback,
                                   uint32_t timeoutSeconds) override;
    bool getUserInfo(const uint32_t* userIds, uint32_t count, uint32_t infoMask, uint32_t reserved,
                     NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds) override;
    bool autoJoin(uint32_t locationId, uint32_t chairCount, NzMessaging::IzCmdCallBack* callback,
                  uint32_t timeoutSeconds) override;
    bool joinGame(NzMessaging::CzPipeChannel& pipe, uint32_t serverAddress, uint16_t port, uint32_t chairId,
                  uint8_t seatIndex, const NzFoundation::CzString& checkText) override;
    bool quitGame(NzMessaging::CzPipeChannel& pipe) override;
    bool userLeaveGameServer(NzMessaging::CzPipeChannel& pipe) override;
    uint32_t setFrameValue(uint32_t userId) override;
    uint32_t getFrameValue() const override { return m_ownUserId; }
    void setChannel(NzMessaging::CzMsgChannel channel) override;
    // UI thread: true when a waiting callback took the command (it ran).
    bool dispatchReply(uint32_t sourceId, NzMessaging::CzCommand* command, bool timedOut) override;
    void removeCallBack(NzMessaging::IzCmdCallBack* callback) override;
    uint8_t setExiting(uint8_t exiting) override { return m_exiting = exiting; }

    // Takes the channel away (for the message thread, before it closes it).
    NzMessaging::CzMsgChannel takeChannel();
    // Called on the UI thread when the login could not be sent; the owner
    // tells the player and has the message thread drop the connection.
    void setLoginSendFailedHandler(std::function<void(int result)> handler) { m_loginSendFailed = std::move(handler); }
    size_t waitingCount();

private:
    // The pending table's one callback: replies come on the UI thread and go
    // straight to their owner; time-outs come on the timer thread and are posted.
    class Relay : public NzMessaging::IzCmdCallBack {
    public:
        explicit Relay(CuRequest& owner) : m_owner(owner) {}
        bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                         NzMessaging::CzMsgChannel* channel, bool timedOut) override;

    private:
        CuRequest& m_owner;
    };

    void expect(uint32_t requestId, NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds);
    NzMessaging::IzCmdCallBack* takeOwner(uint32_t requestId);
    // -1 without a channel.
    int sendToServer(NzMessaging::CzMessage& message);
    bool sendCommand(NzMessaging::CzCommand& command, NzMessaging::IzCmdCallBack* callback, uint32_t timeoutSeconds);
    bool sendToPipe(NzMessaging::CzPipeChannel& pipe, NzMessaging::CzCommand& command);

    CuUiQueue& m_ui;
    NzFoundation::CzTimerService m_timers;
    Relay m_relay{*this};
    NzMessaging::CzRequestTable m_pending{m_timers};
    NzFoundation::CzCriticalSection m_ownersLock{true};
    std::map<uint32_t, NzMessaging::IzCmdCallBack*> m_owners;
    bool m_replyTaken = false;
    NzFoundation::CzCriticalSection m_channelLock{true};
    NzMessaging::CzMsgChannel m_channel;
    uint8_t m_exiting = 0;
    uint32_t m_ownUserId = 0;
    std::function<void(int)> m_loginSendFailed;
};
