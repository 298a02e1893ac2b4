#pragma once
// The base package assetgen writes, made once for a test suite in a folder of
// its own, with its streams read by the paths the programs use.
#include "SceneAssets.h"
#include "TempFolder.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/storage/CompoundFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace testsupport {

using platform::gfx::DecodedImage;

class GeneratedPackage : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder("generated-package");
        std::string error;
        ASSERT_TRUE(assetgen::writeBasePackage(s_folder->path().string(), &error)) << error;
        s_package = new platform::storage::CompoundReader;
        ASSERT_TRUE(s_package->open(s_folder->file("datafiles/base.zrr"), &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete s_package;
        s_package = nullptr;
        delete s_folder;
        s_folder = nullptr;
    }

    // Reads a path as the programs name it: with or without a leading slash,
    // "/" or "\\" between the parts.
    static bool read(std::string path, std::vector<uint8_t>& out)
    {
        std::vector<std::string> parts;
        std::string part;
        for (char c : path + "/") {
            if (c == '/' || c == '\\') {
                if (!part.empty())
                    parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        std::string stream = parts.back();
        parts.pop_back();
        return s_package && s_package->readStream(parts, stream, out);
    }
    static DecodedImage image(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        DecodedImage img;
        EXPECT_TRUE(read(path, bytes)) << path;
        EXPECT_TRUE(platform::gfx::decodeImage(bytes.data(), bytes.size(), img)) << path;
        return img;
    }

    static uint32_t le32(const std::vector<uint8_t>& b, size_t at)
    {
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
    }
    // The sample bytes of a wave with the plain 44-byte header, once the
    // header is checked to say what the file holds; 0 for no wave.
    static uint32_t waveDataBytes(const std::vector<uint8_t>& wav)
    {
        if (wav.size() <= 44) {
            ADD_FAILURE() << "a wave of " << wav.size() << " bytes";
            return 0;
        }
        EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
        const uint32_t dataBytes = le32(wav, 40);
        EXPECT_EQ(dataBytes + 44, wav.size());
        return dataBytes;
    }

    static inline TempFolder* s_folder = nullptr;
    static inline platform::storage::CompoundReader* s_package = nullptr;
};


}
