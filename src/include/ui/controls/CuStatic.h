#pragma once
// A text label. It never contains a point, so mouse input passes through it
// to what lies under it.

#include "ui/controls/CuControl.h"

#include <string>

class CuStatic : public CuControl {
public:
    static constexpr size_t kMaxText = 259;

    explicit CuStatic(CuDialog* dialog);

    void Render(float elapsedSeconds) override;
    bool IsAnimating() override;
    bool ContainsPoint(CuPoint) override { return false; }
    void SetTextColor(uint32_t color) override;
    bool GetDrawBox(CuRect& box) const override;

    virtual void SetTextFont(uint32_t fontIndex);
    virtual void SetTextFormat(uint32_t format);
    void SetTextStyle(uint32_t fontIndex, uint32_t color, uint32_t format);

    // Keeps at most 259 characters; null empties the text. The same text
    // again changes nothing.
    void SetText(const char16_t* text);
    void SetText(const std::u16string& text) { SetText(text.c_str()); }
    const std::u16string& GetText() const { return m_strText; }

    // Text drawn with a one-pixel shadow (on by default).
    bool m_bShadow = true;

protected:
    std::u16string m_strText;
};
