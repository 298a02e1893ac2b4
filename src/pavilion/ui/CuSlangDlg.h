#pragma once
// The quick-phrase picker: a movie ("/flex/common/Slang.swf", 210 x 290)
// over the table's lower right, from which the player picks a phrase that the
// other players see and hear. The pick is sent as one request and the picker
// closes.

#include "foundation/core/CzString.h"
#include "toolkit/flash/CuAsProcessor.h"
#include "ui/controls/CuDialog.h"

namespace platform::window {
class Window;
}

class IuMJDialogOwner;

class CuSlangDlg : public CuDialog, public CuAsProcessor {
public:
    static constexpr int32_t kWidth = 210, kHeight = 290;

    explicit CuSlangDlg(IuMJDialogOwner& owner) : m_owner(owner) {}
    ~CuSlangDlg() override;

    void setParentWindow(platform::window::Window* parent) { m_parent = parent; }
    bool OnInit() override;
    void show(bool shown);
    bool isShown() const { return m_shown != 0; }
    // Places the picker for a table of w x h.
    void layout(int32_t width, int32_t height);

    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;

    IuFlashView* movie() const { return m_movie; }
    const NzFoundation::CzString& content() const { return m_content; }

private:
    void place();

    IuMJDialogOwner& m_owner;
    platform::window::Window* m_parent = nullptr;
    IuFlashView* m_movie = nullptr;
    NzFoundation::CzString m_content;
    uint8_t m_contentIndex = 0;
    uint8_t m_phraseType = 0;
    uint8_t m_shown = 0;
    int32_t m_tableWidth = 0, m_tableHeight = 0;
};
