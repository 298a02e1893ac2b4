/*
 * Stands in for a GPU device: calls are answered from a few flags and stored parameters, and the
 * frame and draw calls leave text lines in one shared record. Loss, resettability and injected
 * failures, set from outside, decide what testCooperativeLevel, reset, beginScene and present
 * return. Image bytes are truly decoded, so sizes and errors are real, but the pixels are dropped.
 * A read-back shows just the last clear colour.
 */
#include "platform/gfx/NullDevice.h"

#include "platform/gfx/ImageDecoder.h"

#include <algorithm>
#include <cstdio>

namespace platform::gfx {

namespace {

class NullTexture : public GfxTexture {
public:
    using GfxTexture::GfxTexture;
};

}

// One zero side is enough to ask the window, which may then set both; without a callback the zeros
// stay.
NullDevice::NullDevice(const PresentParameters& params, std::function<void(uint32_t&, uint32_t&)> sizeOfWindow)
    : m_sizeOfWindow(std::move(sizeOfWindow))
{
    m_params = params;
    if ((m_params.backBufferWidth == 0 || m_params.backBufferHeight == 0) && m_sizeOfWindow)
        m_sizeOfWindow(m_params.backBufferWidth, m_params.backBufferHeight);
    m_state.viewport = {0, 0, m_params.backBufferWidth, m_params.backBufferHeight, 0.0f, 1.0f};
}

// Compares whole lines: "clear" does not count "clear 7 ff323232".
size_t NullDevice::count(const std::string& line) const { return std::count(m_record.begin(), m_record.end(), line); }

GfxResult NullDevice::testCooperativeLevel()
{
    if (!m_lost)
        return kOk;
    return m_resettable ? kDeviceNotReset : kDeviceLost;
}

GfxResult NullDevice::reset(PresentParameters& params)
{
    // Refused until allowReset(), with the record, the count and params untouched.
    if (m_lost && !m_resettable)
        return kDeviceLost;
    // An injected failure leaves the device lost but resettable, so a later reset can succeed once
    // the failure is set back to kOk.
    if (!succeeded(m_resetFailure)) {
        m_record.push_back("reset failed");
        m_lost = true, m_resettable = true;
        return m_resetFailure;
    }
    if ((params.backBufferWidth == 0 || params.backBufferHeight == 0) && m_sizeOfWindow)
        m_sizeOfWindow(params.backBufferWidth, params.backBufferHeight);
    m_params = params;
    m_lost = false;
    ++m_resetCount;
    // A reset puts every state back to its initial value, as a real device does.
    m_state.setDefaults();
    // Must follow setDefaults(), so that the viewport ends up covering the new back buffer.
    m_state.viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    m_record.push_back("reset " + std::to_string(params.backBufferWidth) + "x" + std::to_string(params.backBufferHeight));
    return kOk;
}

GfxResult NullDevice::clear(uint32_t flags, Color color, float, uint32_t)
{
    char line[64];
    std::snprintf(line, sizeof line, "clear %u %08x", flags, color);
    m_record.push_back(line);
    m_lastClear = color;
    return kOk;
}

GfxResult NullDevice::beginScene()
{
    // Refusals come before the flag and the record change, so a refused scene leaves no trace.
    if (!succeeded(m_beginSceneFailure))
        return m_beginSceneFailure;
    if (m_inScene)
        return kInvalidCall;
    m_inScene = true;
    m_record.push_back("beginScene");
    return kOk;
}

GfxResult NullDevice::endScene()
{
    if (!m_inScene)
        return kInvalidCall;
    m_inScene = false;
    m_record.push_back("endScene");
    return kOk;
}

GfxResult NullDevice::present()
{
    m_record.push_back("present");
    // The area holds for one frame: it moves to the presented one and is emptied, even when the
    // device is lost.
    m_presentedArea = m_area;
    m_area = {};
    return m_lost ? kDeviceLost : kOk;
}

GfxResult NullDevice::createTextureFromMemory(const void* data, size_t size, TexturePtr& out, ImageInfo* info)
{
    // Emptied first, so a failed decode does not leave the caller an earlier texture.
    out.reset();
    DecodedImage image;
    if (!decodeImage(data, size, image))
        return kInvalidData;
    out = std::make_shared<NullTexture>(image.width, image.height);
    if (info)
        *info = image.info;
    return kOk;
}

GfxResult NullDevice::createTexture(uint32_t width, uint32_t height, const uint32_t*, TexturePtr& out)
{
    out.reset();
    if (width == 0 || height == 0)
        return kInvalidArg;
    out = std::make_shared<NullTexture>(width, height);
    return kOk;
}

GfxResult NullDevice::updateTexture(GfxTexture&, const uint32_t* argb) { return argb ? kOk : kInvalidArg; }

GfxResult NullDevice::drawSubset(const GfxMesh& mesh, uint32_t attributeId)
{
    m_record.push_back("drawSubset " + std::to_string(attributeId));
    for (const MeshSubset& s : mesh.subsets())
        if (s.attributeId == attributeId)
            return kOk;
    return kOk; // an attribute without faces draws nothing, as on a real device
}

GfxResult NullDevice::drawPrimitiveUP(PrimitiveType type, const GfxVertex* vertices, uint32_t vertexCount, bool)
{
    if (!vertices)
        return kInvalidCall;
    m_record.push_back("drawPrimitiveUP " + std::to_string(static_cast<uint32_t>(type)) + " "
                       + std::to_string(vertexCount));
    return kOk;
}

GfxResult NullDevice::readBackBuffer(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height)
{
    width = m_params.backBufferWidth;
    height = m_params.backBufferHeight;
    // Draws leave no pixels here: each one has the last clear colour, or 0 before the first clear.
    argb.assign(size_t(width) * height, m_lastClear);
    return kOk;
}

}
