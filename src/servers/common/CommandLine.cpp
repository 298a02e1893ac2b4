/*
 * Parses a command line against options registered beforehand: each registration stores a name and
 * a setter bound to the caller's variable, and parse() looks up each option and runs its setter.
 * Variables not named on the line keep the values they had, which is how defaults work. They are
 * held by reference, so they must outlive the parse() call.
 */
#include "servers/common/CommandLine.h"

#include <cstdlib>
#include <cstdio>

namespace servers {

namespace {
bool toNumber(const char* text, uint64_t min, uint64_t max, uint64_t& out)
{
    // The first character must be a digit because strtoull() itself accepts leading spaces and
    // signs, and would turn "-1" into a huge number.
    if (!text || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    // *end refuses trailing text such as "12x"; an overflow gives the largest unsigned long long,
    // which the range check refuses whenever max is below it.
    if (!end || *end || v < min || v > max)
        return false;
    out = v;
    return true;
}
}

CommandLine& CommandLine::flag(std::string_view name, bool& target)
{
    m_options.push_back({std::string(name), false, [&target](uint64_t) { target = true; }});
    return *this;
}

CommandLine& CommandLine::text(std::string_view name, std::string& target)
{
    Option o{std::string(name), true, nullptr};
    o.setText = [&target](const char* v) { target = v; };
    m_options.push_back(std::move(o));
    return *this;
}

bool CommandLine::parse(int argc, char** argv, std::string& error) const
{
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        const Option* option = nullptr;
        // The search does not stop at a match, so if a name was registered twice, the later
        // registration wins.
        for (const Option& o : m_options)
            if (o.name == name)
                option = &o;
        if (!option) {
            error = "unknown option " + std::string(name);
            return false;
        }
        if (!option->takesValue) {
            option->setNumber(1);
            continue;
        }
        if (i + 1 >= argc) {
            error = "missing value for " + std::string(name);
            return false;
        }
        // Taken as it stands, even if it looks like an option: a text option followed by --quiet
        // gets "--quiet" as its value.
        const char* value = argv[++i];
        if (option->setText) {
            option->setText(value);
            continue;
        }
        uint64_t n = 0;
        if (!toNumber(value, option->min, option->max, n)) {
            error = "bad value for " + std::string(name) + ": " + value + " (" + std::to_string(option->min) + " to "
                    + std::to_string(option->max) + ")";
            return false;
        }
        // Stored at once, so settings before a bad argument stay changed when parse() returns
        // false, and a repeated option keeps its last value.
        option->setNumber(n);
    }
    return true;
}

std::string CommandLine::frameLimitsHelp(const FrameLimits& d)
{
    // The names repeat those registered by frameLimits() in the header, so the two must be changed
    // together.
    const struct {
        const char* option;
        const char* what;
        uint64_t value;
    } lines[] = {
        {"--max-input-bytes N", "bytes of an unfinished frame a connection may hold", d.maxInputBytes},
        {"--frame-deadline-ms N", "time a frame may take to arrive whole", d.frameDeadlineMs},
        {"--max-connections N", "connections in all, fewer when the open-files limit holds less", d.maxConnections},
        {"--max-per-address N", "connections from one address", d.maxConnectionsPerAddress},
        {"--settle-deadline-ms N", "time a new connection has to log in or join", d.settleDeadlineMs},
        {"--max-new-per-address N", "connections from one address that have not logged in or joined",
         d.maxUnsettledPerAddress},
        {"--reserved-for-players N", "connections kept for those logged in or joined; once the rest fill the\n"
                                     "                            others' share, the busiest address's oldest closes for a new one",
         d.reservedForSettled},
        {"--other-descriptors N", "descriptors kept from the open-files limit for all but connections",
         d.otherDescriptors},
        {"--work-per-second N", "work a connection may ask for a second (a command is one)", d.workPerSecond},
    };
    std::string text;
    char line[512];
    for (const auto& l : lines) {
        // Two spaces and a name padded to 26 indent the text by 28, as the continuation line in
        // the table does by hand.
        std::snprintf(line, sizeof line, "  %-26s%s (default %llu)\n", l.option, l.what,
                      static_cast<unsigned long long>(l.value));
        text += line;
    }
    return text;
}

}
