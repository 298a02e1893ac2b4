#pragma once
// A value as a movie sees it on the external-call interface: empty (null or
// undefined), boolean, integer, double, string (UTF-8), array or object.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::movie {

struct MovieValue {
    enum class Kind { Empty, Bool, Int, Double, String, Array, Object };

    Kind kind = Kind::Empty;
    bool boolean = false;
    int32_t integer = 0;
    double number = 0.0;
    std::string text;
    std::vector<MovieValue> items;
    std::map<std::string, MovieValue> properties;

    static MovieValue ofBool(bool v)
    {
        MovieValue m;
        m.kind = Kind::Bool;
        m.boolean = v;
        return m;
    }
    static MovieValue ofInt(int32_t v)
    {
        MovieValue m;
        m.kind = Kind::Int;
        m.integer = v;
        return m;
    }
    static MovieValue ofDouble(double v)
    {
        MovieValue m;
        m.kind = Kind::Double;
        m.number = v;
        return m;
    }
    static MovieValue ofString(std::string v)
    {
        MovieValue m;
        m.kind = Kind::String;
        m.text = std::move(v);
        return m;
    }
    bool isEmpty() const { return kind == Kind::Empty; }
};

using MovieArgs = std::vector<MovieValue>;

}
