#include "atrium/app/CuHallPanelView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuCommunityPage.h"
#include "atrium/app/CuPageToken.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/core/CuShortMsgCounter.h"
#include "foundation/core/Utf8.h"
#include "platform/audio/AudioSystem.h"
#include "platform/web/CommunitySite.h"
#include "toolkit/IuPackageMgr.h"
#include "toolkit/flash/IuFlashView.h"

#include <cstdlib>

using NzFoundation::CzString;
using namespace platform::window;

CuHallPanelView::CuHallPanelView(CMainFrame& frame) : m_frame(frame) {}

CuHallPanelView::~CuHallPanelView()
{
    m_counter.reset();
    if (m_audio)
        m_audio->release();
}

bool CuHallPanelView::create(Window& frame, const WindowRect& rect)
{
    return createChild(frame, rect) && createMovie({0, 0, kWidth, kMovieHeight}, kMovie);
}

void CuHallPanelView::callMovie(const char16_t* name, const CuPrimitiveArg& arg)
{
    // Nothing is kept for a movie that is not loaded.
    if (m_movie)
        m_movie->callFunction(CzString(name), {arg});
}

void CuHallPanelView::setLoginName(const CzString& name) { callMovie(u"setLoginName", CuPrimitiveArg::makeString(name)); }

void CuHallPanelView::startCheckShortMsg(int32_t intervalMs)
{
    if (intervalMs == 0)
        return;
    callMovie(u"startCheckShortMsg", CuPrimitiveArg::makeInt(intervalMs));
    const uint32_t ms = static_cast<uint32_t>(intervalMs);
    if (m_counter && ms == m_checkMs)
        return;
    m_checkMs = ms;
    if (m_counter) {
        m_counter->setInterval(ms);
        return;
    }
    CuHallContext& hall = m_frame.core().hall();
    if (hall.loginName.empty() || hall.loginPassword.empty())
        return;
    m_counter = std::make_unique<CuShortMsgCounter>(
        m_frame.core().ui(), CuCommunityServer{platform::web::communityHost(), platform::web::communityPort()});
    // As the movie's own check: the first count once an interval has passed.
    m_counter->start(
        CzString(hall.loginName), hall.loginPassword, ms,
        [this](uint32_t count) {
            const int32_t n = static_cast<int32_t>(count);
            m_shownCount = n;
            callMovie(u"showShortMsgNum", CuPrimitiveArg::makeInt(n));
            onShortMsgNum({CuPrimitiveArg::makeInt(n)});
            m_frame.onShortMessageCount(n);
            // The next check comes sooner while the player is in the lobby.
            startCheckShortMsg(static_cast<int32_t>(m_frame.shortMessageInterval()));
        },
        false);
}

void CuHallPanelView::onShortMsgNum(const CuArgumentList& args)
{
    if (args.empty() || args[0].kind() != CuPrimitiveArg::kInt)
        return; // a count that is no number changes nothing
    const uint32_t n = static_cast<uint32_t>(args[0].getInt());
    if (n > m_lastCount)
        playTip();
    m_lastCount = n; // a lower count is kept too, so the next rise sounds again
}

void CuHallPanelView::playTip()
{
    IuPackageMgr* packages = getPackageMgr();
    NzFoundation::CzByteStream bytes(100);
    if (!packages || !packages->getData(CzString(kTipSound), bytes) || bytes.size() == 0)
        return; // no tip sound: silent, the count is still kept
    if (!m_audio) {
        m_audio = std::make_unique<platform::audio::AudioSystem>();
        m_audio->init();
    }
    if (m_tipSound)
        m_audio->releaseSound(m_tipSound);
    m_tipSound = m_audio->createSound(bytes.data(), bytes.size());
    if (!m_tipSound)
        return;
    m_audio->setLooping(m_tipSound, false);
    m_audio->setVolume(m_audio->play(m_tipSound), kTipVolume);
    ++m_tips;
}

void CuHallPanelView::openCommunityPage() { CuCommunityPage::open(m_frame.core().hall(), &m_frame); }

void CuHallPanelView::openPersonalInfo()
{
    if (m_personal.isOpen()) {
        m_personal.showWindow(ShowState::Normal);
        return;
    }
    // The movie proves the player with a single-use page token, never the password.
    CuHallContext& hall = m_frame.core().hall();
    CgUser own;
    hall.users.getUser(hall.ownUserId, own);
    const CzString name = own.data.str0.empty() ? CzString(hall.loginName) : own.data.str0;
    const std::string token = name.empty() ? std::string()
                                           : CuPageToken::fetch(platform::web::communityHost(),
                                                                platform::web::communityPort(), name, hall.loginPassword);
    m_personal.setName(name);
    m_personal.setPageToken(CzString(token.c_str()));
    m_personal.show(m_frame.createStyle(), &m_frame);
}

void CuHallPanelView::onCreationComplete(IuFlashView*, const CuArgumentList&)
{
    // The login area as a number ("/d"; text that is none gives 0).
    const std::string domain = NzFoundation::utf16ToUtf8(m_frame.core().hall().domainParam().text());
    callMovie(u"setDomain", CuPrimitiveArg::makeInt(static_cast<int32_t>(std::strtol(domain.c_str(), nullptr, 10))));
}

void CuHallPanelView::onCall(IuFlashView*, const CzString& name, const CuArgumentList& args)
{
    const std::u16string& n = name.text();
    if (n == u"showShortMsgWin")
        m_frame.openShortMessage(u"");
    if (n == u"setShortMsgNum")
        onShortMsgNum(args);
    if (n == u"onClickWater")
        openCommunityPage();
    if (n == u"onClickedPersonal")
        openPersonalInfo();
}
