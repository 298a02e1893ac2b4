#pragma once
// Plain data shared by every device backend: vectors and matrices in the
// left-handed, row-vector convention (a point p is transformed as p * M, the
// translation sits in the fourth row), colours as 0xAARRGGBB, results as small
// signed codes, and the state enumerations the fixed-function emulation knows.

#include <cstdint>

namespace platform::gfx {

using GfxResult = int32_t;
constexpr GfxResult kOk = 0;
constexpr GfxResult kFail = static_cast<int32_t>(0x80004005);
constexpr GfxResult kOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr GfxResult kInvalidArg = static_cast<int32_t>(0x80070057);
constexpr GfxResult kInvalidCall = static_cast<int32_t>(0x8876086C);
constexpr GfxResult kInvalidData = static_cast<int32_t>(0x88760B59);
constexpr GfxResult kNotAvailable = static_cast<int32_t>(0x8876086A);
constexpr GfxResult kOutOfVideoMemory = static_cast<int32_t>(0x8876017C);
constexpr GfxResult kDriverInternalError = static_cast<int32_t>(0x88760827);
constexpr GfxResult kDeviceLost = static_cast<int32_t>(0x88760868);
constexpr GfxResult kDeviceNotReset = static_cast<int32_t>(0x88760869);
inline bool succeeded(GfxResult r) { return r >= 0; }

using Color = uint32_t; // 0xAARRGGBB
inline Color makeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

// Row-major 4 x 4; m[row][col]; _11 is m[0][0], _41.._43 the translation.
struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0.0f;
};

// A directional or point light for the emulated lighting, worked out per
// vertex. A directional light shines along direction; a point light shines
// from position and lights only what lies within range of it, scaled by
// 1 / (attenuation0 + attenuation1 * d + attenuation2 * d * d) at distance d
// (not at all when that divisor is not above 0). A spot light lights as a
// point light: its cone is not kept. The ambient and diffuse parts are lit;
// there is no specular part.
enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };
struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse{1, 1, 1, 1}, specular, ambient;
    Vec3 position, direction{0, 0, 1};
    float range = 0, attenuation0 = 1, attenuation1 = 0, attenuation2 = 0;
};

// What the image decoder reports about a texture's file.
enum class ImageFileFormat : uint32_t { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4, Unknown = 0xFF };
struct ImageInfo {
    uint32_t width = 0, height = 0, depth = 1, mipLevels = 1;
    uint32_t format = 0;        // one of the PixelFormat values of the file's pixels
    uint32_t resourceType = 3;  // always a 2D texture
    ImageFileFormat fileFormat = ImageFileFormat::Unknown;
};

enum class PixelFormat : uint32_t {
    Unknown = 0, R8G8B8 = 20, A8R8G8B8 = 21, X8R8G8B8 = 22, R5G6B5 = 23, X1R5G5B5 = 24, A1R5G5B5 = 25,
    A4R4G4B4 = 26, L8 = 50, D24S8 = 75
};

enum class TransformKind : uint32_t { View = 2, Projection = 3, World = 256 };

// Render states kept by every device. Values follow the usual fixed-function
// meaning; the GL backend emulates them in its shaders and GL state.
enum class RenderState : uint32_t {
    ZEnable = 7, FillMode = 8, ZWriteEnable = 14, AlphaTestEnable = 15, SrcBlend = 19, DestBlend = 20,
    CullMode = 22, ZFunc = 23, AlphaRef = 24, AlphaFunc = 25, AlphaBlendEnable = 27, FogEnable = 28,
    Lighting = 137, Ambient = 139, ColorVertex = 141, NormalizeNormals = 143, DiffuseMaterialSource = 145,
    ScissorTestEnable = 174, SeparateAlphaBlendEnable = 206, Count = 256
};
enum BlendValue : uint32_t {
    kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4, kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8, kBlendDestColor = 9, kBlendInvDestColor = 10
};
enum CullValue : uint32_t { kCullNone = 1, kCullCw = 2, kCullCcw = 3 };
enum CmpValue : uint32_t {
    kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5, kCmpNotEqual = 6,
    kCmpGreaterEqual = 7, kCmpAlways = 8
};
enum FillValue : uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };

// TexCoordIndex and TextureTransformFlags are kept (and saved by vertex state
// blocks); the GL emulation uses each vertex's one set of coordinates as is.
enum class TextureStageState : uint32_t {
    ColorOp = 1, ColorArg1 = 2, ColorArg2 = 3, AlphaOp = 4, AlphaArg1 = 5, AlphaArg2 = 6, TexCoordIndex = 11,
    TextureTransformFlags = 24, Count = 33
};
enum TextureOpValue : uint32_t { kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4 };
enum TextureArgValue : uint32_t { kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3 };

enum class SamplerState : uint32_t { AddressU = 1, AddressV = 2, MagFilter = 5, MinFilter = 6, MipFilter = 7, Count = 14 };
enum FilterValue : uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2 };
enum AddressValue : uint32_t { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3 };

enum ClearFlags : uint32_t { kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4 };

enum class StateBlockType : uint32_t { All = 1, PixelState = 2, VertexState = 3 };

enum class PrimitiveType : uint32_t { PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };

// What a device is created with. backBufferWidth/Height of 0 take the size of
// the window's rectangle.
struct PresentParameters {
    uint32_t backBufferWidth = 96, backBufferHeight = 96;
    PixelFormat backBufferFormat = PixelFormat::Unknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0, multiSampleQuality = 0;
    uint32_t swapEffect = 1; // discard
    uint64_t deviceWindow = 0; // the window id the device presents into
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    PixelFormat autoDepthStencilFormat = PixelFormat::D24S8;
    uint32_t flags = 0, refreshRate = 0, presentationInterval = 0;
    // The frame is laid over what lies beneath its window by its alpha
    // instead of covering it. Its colours count as premultiplied: clear with
    // 0x00000000 and draw with source-alpha blending, and every pixel keeps
    // its coverage in alpha.
    bool composeWithAlpha = false;
};

}
