/*
 * Turns the name of a face into an installed font file and loads that file's bytes.
 * resolveControlFace lists candidate families and takes the first that findFamily confirms with
 * fontconfig; controlFontBytes then reads the file by its path. Both keep their results in static
 * maps that have no lock and are not emptied, so a face once resolved keeps its answer until the
 * process ends.
 */
#include "platform/controls/ControlFonts.h"

#include "foundation/core/Utf8.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

namespace platform::controls {

namespace {

constexpr char kLatinFallback[] = "Liberation Sans";
constexpr char kChineseFallback[] = "WenQuanYi Zen Hei";

// Installed faces of the same style as the faces the programs ask for.
struct FaceAlias {
    const char16_t* face;
    // Tried in this order; the first one installed is used.
    std::vector<const char*> families;
};
const std::vector<FaceAlias>& aliases()
{
    static const std::vector<FaceAlias> table = {
        {u"楷体", {"AR PL UKai CN", "AR PL KaitiM GB"}},
        {u"楷体_GB2312", {"AR PL UKai CN", "AR PL KaitiM GB"}},
        {u"KaiTi", {"AR PL UKai CN", "AR PL KaitiM GB"}},
        {u"宋体", {"AR PL UMing CN", "AR PL SungtiL GB"}},
        {u"新宋体", {"AR PL UMing CN", "AR PL SungtiL GB"}},
        {u"SimSun", {"AR PL UMing CN", "AR PL SungtiL GB"}},
        {u"黑体", {kChineseFallback}},
        {u"SimHei", {kChineseFallback}},
        {u"微软雅黑", {kChineseFallback}},
        {u"Microsoft YaHei", {kChineseFallback}},
        {u"幼圆", {kChineseFallback}},
        {u"Arial", {kLatinFallback}},
    };
    return table;
}

std::string lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for a negative char, which
    // UTF-8 bytes can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The installed face of exactly that family (fontconfig answers every query
// with some face: one of another family does not count).
bool findFamily(const std::string& family, ControlFontFile& out)
{
    if (family.empty() || !FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // FcFontMatch expects a pattern that has been through both substitutions.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    bool ok = false;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* name = nullptr;
        // A font can carry several family names, for example one per language; a match with one of
        // them, case aside, is enough.
        for (int i = 0; !ok && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            ok = lower(reinterpret_cast<const char*>(name)) == lower(family);
        int index = 0;
        if (ok && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The strings belong to match, so they are copied into out before it is destroyed.
            out = {family, reinterpret_cast<const char*>(file), index};
        } else {
            ok = false;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return ok;
}

}

ControlFontFile resolveControlFace(const std::u16string& face)
{
    static std::map<std::u16string, ControlFontFile> resolved;
    // A face for which nothing was found is kept too, with an empty path, and is not searched for
    // again.
    if (auto it = resolved.find(face); it != resolved.end())
        return it->second;
    std::vector<std::string> candidates;
    for (const FaceAlias& alias : aliases())
        if (face == alias.face)
            candidates.assign(alias.families.begin(), alias.families.end());
    // For "Arial" the list becomes Liberation Sans, Arial, Liberation Sans, Liberation Sans: the
    // alias comes first, then the name itself, then the fallbacks.
    candidates.push_back(NzFoundation::utf16ToUtf8(face));
    const bool chinese = std::any_of(face.begin(), face.end(), [](char16_t c) { return c >= 0x80; });
    candidates.push_back(chinese ? kChineseFallback : kLatinFallback);
    candidates.push_back(kLatinFallback);
    ControlFontFile file;
    // findFamily writes to file only when it succeeds, so after a full miss the path stays empty
    // and controlFontBytes returns no bytes.
    for (const std::string& family : candidates)
        if (findFamily(family, file))
            break;
    resolved[face] = file;
    return file;
}

const std::vector<char>& controlFontBytes(const ControlFontFile& file)
{
    static std::map<std::string, std::vector<char>> files;
    // Keyed by path, so faces of one collection file share the bytes. The entry stays even when
    // the read fails, and map entries do not move, so returned references remain valid as more
    // files are added.
    auto [it, fresh] = files.try_emplace(file.path);
    if (fresh && !file.path.empty()) {
        // One read of the whole file: a font is megabytes.
        std::ifstream in(file.path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
        if (size > 0) {
            it->second.resize(static_cast<size_t>(size));
            in.seekg(0);
            // A short read drops everything, so a caller sees the whole file or nothing.
            if (!in.read(it->second.data(), size))
                it->second.clear();
        }
    }
    return it->second;
}

}
