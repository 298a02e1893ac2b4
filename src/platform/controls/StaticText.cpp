/*
 * Breaks a label's text into lines and draws them downwards from the top left corner; paint()
 * calls wrap() afresh with the current client width, so no line breaks are stored.
 */
#include "platform/controls/StaticText.h"

namespace platform::controls {

StaticText::~StaticText() { destroy(); }

std::vector<std::u16string> StaticText::wrap(const std::u16string& text, int32_t width, ControlCanvas& canvas)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    // The <= keeps the empty tail: empty text gives one empty line, and "a\n" gives "a" and "".
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        // At least one character leaves per pass, even when it is wider than the control, so the
        // loop ends.
        while (line.size() > 1 && canvas.textWidth(line) > width) {
            size_t fit = 1;
            while (fit < line.size() && canvas.textWidth(std::u16string_view(line).substr(0, fit + 1)) <= width)
                ++fit;
            lines.push_back(line.substr(0, fit));
            line.erase(0, fit);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void StaticText::paint(ControlCanvas& canvas)
{
    window::WindowRect r = clientRect();
    int32_t y = 0;
    for (const std::u16string& line : wrap(m_text, r.width(), canvas)) {
        canvas.drawText(0, y, line, isEnabled() ? colors::kText : colors::kTextDisabled);
        y += canvas.lineHeight() + 2;
    }
}

}
