#pragma once
// Takes the calls a movie makes to the program and keeps their names in order.
#include "platform/movie/MovieHost.h"
#include "platform/movie/MovieXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class MovieCallRecorder : public platform::movie::IMovieEvents {
public:
    void onMovieCall(const std::string& xml) override
    {
        std::string name;
        platform::movie::MovieArgs args;
        ASSERT_TRUE(platform::movie::parseInvoke(xml, name, args)) << xml;
        names.push_back(name);
    }
    std::vector<std::string> names;
};
