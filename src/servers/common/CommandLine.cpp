#include "servers/common/CommandLine.h"

#include <cstdlib>

namespace servers {

namespace {
bool toNumber(const char* text, uint64_t min, uint64_t max, uint64_t& out)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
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
        option->setNumber(n);
    }
    return true;
}

}
