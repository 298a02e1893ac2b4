#pragma once
// Which font file a control's face is drawn from. Faces the programs name
// in Chinese map to the installed faces of the same style (楷体 to AR PL
// UKai, 宋体 to AR PL UMing, 黑体 and 微软雅黑 to WenQuanYi Zen Hei), "Arial"
// to Liberation Sans; any other face is looked up by name. A face that is
// not installed falls back to WenQuanYi Zen Hei when its name is Chinese,
// else to Liberation Sans. Characters a face lacks come from WenQuanYi Zen
// Hei (the layer merges it in).
//
// UI thread only.

#include <string>
#include <vector>

namespace platform::controls {

struct ControlFontFile {
    std::string family; // as installed
    std::string path;
    int index = 0;      // the face within a collection file
};

// The file for face (empty: the layer's own, Liberation Sans).
ControlFontFile resolveControlFace(const std::u16string& face);
// The bytes of a resolved file, read once and kept for the process (the atlases borrow them).
const std::vector<char>& controlFontBytes(const ControlFontFile& file);

}
