/*
 * Brings both kinds of movie call to CuAsProcessor::dispatch: an external call is parsed from its
 * XML, an FSCommand already has its name.
 */
#include "toolkit/flash/CuFlexView.h"

#include "toolkit/flash/CuAsProcessor.h"
#include "toolkit/flash/CuFlashCall.h"

using NzFoundation::CzString;
using namespace platform::window;

CuFlexView::CuFlexView() = default;
CuFlexView::~CuFlexView() = default;

void CuFlexView::onMovieCall(const std::string& requestXml) { OnFlashCall(CzString::fromUtf8View(requestXml)); }

int32_t CuFlexView::OnFlashCall(const CzString& request)
{
    CzString name;
    CuArgumentList args;
    // A request that cannot be read is dropped, and the movie still gets kOk.
    if (!parseMovieCall(request, name, args))
        return kOk;
    // A view made without a processor has nobody to take the movie's calls.
    if (m_processor)
        m_processor->dispatch(this, name, args);
    return kOk;
}

int32_t CuFlexView::OnFSCommand(const CzString& command, const CzString& text)
{
    CuArgumentList args;
    // The text becomes the one argument, so an FSCommand named "onOk" reaches the same operation
    // as an external call of that name.
    appendArgument(args, CuPrimitiveArg::makeString(text));
    if (m_processor)
        m_processor->dispatch(this, command, args);
    return kOk;
}

void CuFlexView::onHideTimer()
{
    stopMovie();
    if (isVisible()) {
        showWindow(ShowState::Hidden);
    } else {
        WindowRect r = windowRect();
        // The size stays: a view of 300 by 200 ends up at (-1000, -1000, -700, -800).
        setWindowPos({-1000, -1000, -1000 + r.width(), -1000 + r.height()}, PosNoSize);
    }
}

IuFlashView* createFlexView() { return new CuFlexView(); }
