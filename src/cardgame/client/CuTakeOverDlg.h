#pragma once
// The take-over overlay: while the client plays for the player it is shown
// modal over the table (so the cards cannot be touched) with a message and a
// release button that gives control back.

#include "cardgame/client/CUiDialog.h"

class CuButton;
class CuStatic;

namespace cardgame {

class CuTakeOverDlg : public CUiDialog {
public:
    static constexpr int32_t kWidth = 331;
    static constexpr int32_t kHeight = 128;
    static constexpr int32_t kLabelId = 41;
    static constexpr int32_t kReleaseId = 42;
    static constexpr int32_t kBackgroundId = 43;

    bool OnInit() override;
    void OnResize(int32_t width, int32_t height) override;
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl* control, void* userContext) override;
    // Tells the table the player takes control back, then closes modal.
    void closeModal() override;
    // Closes as the table's seat ends: the take-over ends with it, and no
    // server is told (the one that played the seat knows the player no more).
    void closeWithSeat() { CUiDialog::closeModal(); }

    void setText(const std::u16string& text);
    CuStatic* label() const { return m_label; }
    CuButton* releaseButton() const { return m_release; }

private:
    CuStatic* m_label = nullptr;
    CuButton* m_release = nullptr;
};

}
