/*
 * Stands in for both sides of a control, so tests can check what it reports and what it draws
 * without a display. A control sends its notifications to the parent, which unpacks and stores
 * them, and paints into the canvas, which turns each call into an entry. Both records only grow:
 * clear the parent's lists before the step under test, and use a new canvas for each paint. Text
 * is measured by fixed widths, so expected positions can be worked out by hand.
 */
#pragma once
// Headless windows for the controls' tests: a parent that records the
// MsgCommand notifications it gets, and a canvas that records what a control
// paints (Latin 7 pixels wide, everything else 14).

#include "platform/controls/ControlCanvas.h"
#include "platform/controls/ControlMessages.h"
#include "platform/window/Window.h"

#include <string>
#include <vector>

struct Notice {
    uint32_t id = 0;
    uint32_t code = 0;
    bool operator==(const Notice&) const = default;
};

class RecordingParent : public platform::window::Window {
public:
    std::vector<Notice> notices;
    std::vector<uintptr_t> keys; // MsgKeyDown the controls handed up
    size_t count(uint32_t code) const
    {
        size_t n = 0;
        for (const Notice& notice : notices)
            n += notice.code == code;
        return n;
    }

protected:
    // Records and then leaves the message unhandled, so the window's usual processing still
    // follows.
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t, bool& handled) override
    {
        if (msg == platform::controls::MsgCommand)
            notices.push_back({platform::controls::commandId(wParam), platform::controls::commandCode(wParam)});
        if (msg == platform::window::MsgKeyDown)
            keys.push_back(wParam);
        handled = false;
        return 0;
    }
};

class RecordingCanvas : public platform::controls::ControlCanvas {
public:
    // One painting call. Fields that a call has no value for stay empty or zero.
    struct Op {
        std::string kind;
        platform::window::WindowRect rect;
        std::u16string text;
        uint32_t color = 0;
    };
    std::vector<Op> ops;

    void fillRect(const platform::window::WindowRect& r, uint32_t c) override { ops.push_back({"fill", r, {}, c}); }
    void frameRect(const platform::window::WindowRect& r, uint32_t c) override { ops.push_back({"frame", r, {}, c}); }
    void drawText(int32_t x, int32_t y, std::u16string_view t, uint32_t c) override
    {
        // Only the left and top mean anything here: the rectangle is the starting point with no
        // size.
        ops.push_back({"text", {x, y, x, y}, std::u16string(t), c});
    }
    void drawImage(const platform::window::WindowRect& r, const platform::controls::ControlImage& image) override
    {
        // An image is known by its first pixel, so test images in one colour can be told apart. An
        // empty image gives 0.
        ops.push_back({"image", r, {}, image.empty() ? 0u : image.argb()[0]});
    }
    // Clips are noted but not applied, so drawing outside them is still recorded.
    void pushClip(const platform::window::WindowRect& r) override { ops.push_back({"clip", r, {}, 0}); }
    void popClip() override { ops.push_back({"unclip", {}, {}, 0}); }
    int32_t textWidth(std::u16string_view text) override
    {
        int32_t w = 0;
        for (char16_t c : text)
            w += c < 0x80 ? 7 : 14;
        return w;
    }
    int32_t lineHeight() override { return 14; }

    // Points into ops, so painting again on the same canvas may leave the result dangling. Null
    // when there is no such call.
    const Op* first(const std::string& kind) const
    {
        for (const Op& op : ops)
            if (op.kind == kind)
                return &op;
        return nullptr;
    }
    // The texts drawn, in order.
    std::vector<std::u16string> texts() const
    {
        std::vector<std::u16string> out;
        for (const Op& op : ops)
            if (op.kind == "text")
                out.push_back(op.text);
        return out;
    }
    // Matches a whole string as it was drawn, not a part of one.
    const Op* text(const std::u16string& t) const
    {
        for (const Op& op : ops)
            if (op.kind == "text" && op.text == t)
                return &op;
        return nullptr;
    }
};
