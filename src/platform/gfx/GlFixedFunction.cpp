/*
 * Turns a snapshot of fixed-function state into a bound GL program with current uniforms.
 * prepare() packs the states that change the shader's structure into a 32-bit key, looks the key
 * up in m_programs and builds the program on a miss. It then sends the values that vary without
 * changing the key: matrices, material, lights and alpha reference. The key's bits become
 * preprocessor defines placed ahead of two fixed GLSL bodies, so keyOf(), build() and the shader
 * text have to agree on every bit. The enabled lights are packed in the same order for the key and
 * for the uniforms.
 */
#include "platform/gfx/GlFixedFunction.h"

#include "platform/gfx/GlProgram.h"

// Has to be defined before the GL headers: they declare glUseProgram, glUniform4fv and the other
// later entry points only when it is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace platform::gfx {

namespace {

// The parts of a program's key.
constexpr uint32_t kPretransformed = 1u << 0;
constexpr uint32_t kLighting = 1u << 1;
constexpr uint32_t kVertexColor = 1u << 2;
// The light count goes up to four, the size of the shader's light arrays, so it needs three bits;
// the point mask starts right after them at bit 6.
constexpr uint32_t kLightCountShift = 3;  // 3 bits
constexpr uint32_t kPointMaskShift = 6;   // 4 bits: which lights are point lights
// When this bit is clear, the operation and argument bits 11 to 18 stay 0 too, so differing stage
// settings without a texture share one program.
constexpr uint32_t kHasTexture = 1u << 10;
constexpr uint32_t kColorOpShift = 11;    // 2 bits: other, select 1, select 2, modulate
constexpr uint32_t kColorArg1Tex = 1u << 13;
constexpr uint32_t kColorArg2Tex = 1u << 14;
constexpr uint32_t kAlphaOpShift = 15;    // 2 bits
constexpr uint32_t kAlphaArg1Tex = 1u << 17;
constexpr uint32_t kAlphaArg2Tex = 1u << 18;
constexpr uint32_t kAlphaFuncShift = 19;  // 4 bits: 0 no test, else the comparison

// build() puts the defines in front of this text. Pretransformed positions are pixels with y down:
// in an 800x600 viewport at 0,0 the point (400, 150) becomes ndc (0, 0.5). Their w is 1, so there
// is no perspective divide. Lit vertices start from emissive plus global ambient and add each
// light; vertex colour replaces only the material's diffuse, and the alpha comes from that
// diffuse. A light's attenuation scales its ambient part as well. Unlit vertices without a vertex
// colour are white.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uWorld;
uniform mat4 uViewProj;
uniform vec4 uViewport;      // x, y, width, height in pixels
uniform vec4 uAmbient;       // the ambient render state
uniform vec4 uMatDiffuse, uMatAmbient, uMatEmissive;
// Directional lights: xyz the direction the light shines in. Point lights:
// xyz the position in world space.
uniform vec4 uLightVec[4];
uniform vec4 uLightAtten[4]; // point lights: constant, linear, quadratic, range
uniform vec4 uLightDiffuse[4];
uniform vec4 uLightAmbient[4];
out vec4 vColor;
out vec2 vUv;
void main() {
#if PRETRANSFORMED
    vec2 ndc = vec2((aPos.x - uViewport.x) / uViewport.z * 2.0 - 1.0,
                    1.0 - (aPos.y - uViewport.y) / uViewport.w * 2.0);
    gl_Position = vec4(ndc, aPos.z * 2.0 - 1.0, 1.0);
    vColor = aColor;
#else
    vec4 world = uWorld * vec4(aPos, 1.0);
    vec4 clip = uViewProj * world;
    clip.z = clip.z * 2.0 - clip.w; // depth 0..1 to GL's -1..1
    gl_Position = clip;
#if LIGHTING
#if VERTEX_COLOR
    vec4 diffuse = aColor;
#else
    vec4 diffuse = uMatDiffuse;
#endif
    vec3 n = normalize(mat3(uWorld) * aNormal);
    vec3 c = uMatEmissive.rgb + uAmbient.rgb * uMatAmbient.rgb;
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 toLight = -uLightVec[i].xyz;
        float atten = 1.0;
        if (((POINT_MASK >> i) & 1) != 0) {
            vec3 d = uLightVec[i].xyz - world.xyz;
            float dist = length(d);
            vec4 a = uLightAtten[i];
            if (dist > a.w)
                continue; // out of range: not even its ambient part
            float k = a.x + a.y * dist + a.z * dist * dist;
            atten = k > 0.0 ? 1.0 / k : 1.0;
            toLight = dist > 0.0 ? d / dist : n;
        }
        c += atten * uLightAmbient[i].rgb * uMatAmbient.rgb;
        c += atten * uLightDiffuse[i].rgb * diffuse.rgb * max(dot(n, toLight), 0.0);
    }
    vColor = vec4(clamp(c, 0.0, 1.0), diffuse.a);
#elif VERTEX_COLOR
    vColor = aColor;
#else
    vColor = vec4(1.0);
#endif
#endif
    vUv = aUv;
}
)";

// The parentheses around COLOR_RESULT and ALPHA_RESULT matter: they may expand to a product such
// as tex * vColor, and without them the swizzle would apply to the last factor alone. ALPHA_PASSES
// is tested with ifdef because build() leaves it undefined when there is no alpha test, unlike the
// flags, which are defined as 0 or 1.
const char* kFragmentShader = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
uniform float uAlphaRef;
out vec4 fragColor;
void main() {
#if HAS_TEXTURE
    vec4 tex = texture(uTexture, vUv);
    vec4 c = vec4((COLOR_RESULT).rgb, (ALPHA_RESULT).a);
#else
    vec4 c = vColor; // a stage without a texture passes the diffuse colour on
#endif
#ifdef ALPHA_PASSES
    if (!(ALPHA_PASSES)) discard;
#endif
    fragColor = c;
}
)";

// Texture operations as the key keeps them: 0 anything else (the diffuse
// colour), 1 select the first argument, 2 the second, 3 modulate.
uint32_t opClass(uint32_t op)
{
    switch (op) {
    case kTopSelectArg1: return 1;
    case kTopSelectArg2: return 2;
    case kTopModulate: return 3;
    default: return 0;
    }
}

std::string argText(bool texture) { return texture ? "tex" : "vColor"; }

// Takes the class from opClass(), not the raw texture operation. Class 3 with a texture first and
// a non-texture second argument gives "tex * vColor". Any argument that is not the texture reads
// the diffuse colour.
std::string opText(uint32_t op, bool arg1Tex, bool arg2Tex)
{
    switch (op) {
    case 1: return argText(arg1Tex);
    case 2: return argText(arg2Tex);
    case 3: {
        std::string product = argText(arg1Tex);
        product += " * ";
        product += argText(arg2Tex);
        return product;
    }
    default: return "vColor";
    }
}

// The GLSL condition under which a pixel is kept. Null means that no test is needed; keyOf() and
// build() both rely on that for comparisons not listed here.
const char* alphaTestText(uint32_t func)
{
    switch (func) {
    case kCmpNever: return "false";
    case kCmpLess: return "c.a < uAlphaRef";
    case kCmpEqual: return "c.a == uAlphaRef";
    case kCmpLessEqual: return "c.a <= uAlphaRef";
    case kCmpGreater: return "c.a > uAlphaRef";
    case kCmpNotEqual: return "c.a != uAlphaRef";
    case kCmpGreaterEqual: return "c.a >= uAlphaRef";
    default: return nullptr;
    }
}

// Indexed by the Uniform enum, so the order here has to match it. For the light arrays the plain
// name gives the location of element 0, from which glUniform4fv fills the following elements.
const char* const kUniformNames[] = {"uWorld", "uViewProj", "uViewport", "uAmbient", "uMatDiffuse", "uMatAmbient",
                                     "uMatEmissive", "uLightVec", "uLightAtten", "uLightDiffuse", "uLightAmbient",
                                     "uTexture", "uAlphaRef"};

// Unpacks alpha from the top byte but writes it last, in the shader's r, g, b, a order: 0x80FF0000
// gives 1, 0, 0 and about 0.502.
void argbToFloats(Color c, float* out)
{
    out[0] = ((c >> 16) & 0xFF) / 255.0f, out[1] = ((c >> 8) & 0xFF) / 255.0f, out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

void colorToFloats(const ColorValue& c, float* out) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }

}

// Deletes GL objects, so the context must be current here. After abandon() the map is empty and no
// GL call is made.
GlFixedFunction::~GlFixedFunction()
{
    for (auto& entry : m_programs)
        if (entry.second->name)
            glDeleteProgram(entry.second->name);
}

void GlFixedFunction::abandon() { m_programs.clear(); }

// States that only change a uniform's value stay out of the key, otherwise each new value would
// build another program. For pretransformed vertices the lighting and vertex colour bits stay
// clear, as their shader branch reads neither.
uint32_t GlFixedFunction::keyOf(const GfxDeviceState& s, bool pretransformed, bool vertexColor)
{
    auto rs = [&](RenderState r) { return s.renderStates[static_cast<size_t>(r)]; };
    auto tss = [&](TextureStageState t) { return s.stageStates[0][static_cast<size_t>(t)]; };
    uint32_t key = 0;
    if (pretransformed) {
        key |= kPretransformed;
    } else {
        // Both the caller's vertices and the render state have to ask for vertex colours.
        const bool useVertexColor = vertexColor && rs(RenderState::ColorVertex);
        if (useVertexColor)
            key |= kVertexColor;
        if (rs(RenderState::Lighting)) {
            key |= kLighting;
            uint32_t count = 0, points = 0;
            for (uint32_t i = 0; i < kMaxLights; ++i) {
                if (!s.lightOn[i])
                    continue;
                // The bit is the light's place among the enabled ones, not its slot. With slot 0
                // directional and slot 2 a point light, count is 2 and points is binary 10, which
                // together with kLighting makes key 146. Anything not directional counts as a
                // point light.
                if (s.lights[i].type != LightType::Directional)
                    points |= 1u << count;
                ++count;
            }
            key |= count << kLightCountShift | points << kPointMaskShift;
        }
    }
    // A disabled colour operation switches off the whole stage, alpha operation included, and the
    // pixel takes the diffuse colour.
    if (s.textures[0] && tss(TextureStageState::ColorOp) != kTopDisable) {
        key |= kHasTexture;
        key |= opClass(tss(TextureStageState::ColorOp)) << kColorOpShift;
        key |= tss(TextureStageState::ColorArg1) == kTaTexture ? kColorArg1Tex : 0;
        key |= tss(TextureStageState::ColorArg2) == kTaTexture ? kColorArg2Tex : 0;
        key |= opClass(tss(TextureStageState::AlphaOp)) << kAlphaOpShift;
        key |= tss(TextureStageState::AlphaArg1) == kTaTexture ? kAlphaArg1Tex : 0;
        key |= tss(TextureStageState::AlphaArg2) == kTaTexture ? kAlphaArg2Tex : 0;
    }
    // A comparison without a test text leaves these bits 0, so it shares the program of a disabled
    // alpha test.
    const uint32_t func = rs(RenderState::AlphaFunc);
    if (rs(RenderState::AlphaTestEnable) && alphaTestText(func))
        key |= func << kAlphaFuncShift;
    return key;
}

// Returns a Program even when linking fails, with name 0, so the caller can store the failure.
std::unique_ptr<GlFixedFunction::Program> GlFixedFunction::build(uint32_t key)
{
    auto flag = [&](uint32_t bit) { return (key & bit) ? "1" : "0"; };
    // GLSL wants the version directive before anything else but comments and white space, so it is
    // added here, ahead of the defines, and not in the shader texts.
    std::string vertex = "#version 330 core\n";
    vertex += std::string("#define PRETRANSFORMED ") + flag(kPretransformed) + "\n";
    vertex += std::string("#define LIGHTING ") + flag(kLighting) + "\n";
    vertex += std::string("#define VERTEX_COLOR ") + flag(kVertexColor) + "\n";
    vertex += "#define LIGHT_COUNT " + std::to_string((key >> kLightCountShift) & 7) + "\n";
    vertex += "#define POINT_MASK " + std::to_string((key >> kPointMaskShift) & 15) + "\n";
    vertex += kVertexShader;

    std::string fragment = "#version 330 core\n";
    fragment += std::string("#define HAS_TEXTURE ") + flag(kHasTexture) + "\n";
    fragment += "#define COLOR_RESULT " + opText((key >> kColorOpShift) & 3, key & kColorArg1Tex, key & kColorArg2Tex) + "\n";
    fragment += "#define ALPHA_RESULT " + opText((key >> kAlphaOpShift) & 3, key & kAlphaArg1Tex, key & kAlphaArg2Tex) + "\n";
    if (const char* test = alphaTestText((key >> kAlphaFuncShift) & 15))
        fragment += std::string("#define ALPHA_PASSES ") + test + "\n";
    fragment += kFragmentShader;

    auto program = std::make_unique<Program>();
    program->name = linkProgram(vertex.c_str(), fragment.c_str());
    if (!program->name)
        std::fprintf(stderr, "[Error] GlDevice: no program for states %08x\n", key);
    // A location is -1 when linking failed or when the uniform is not active in this variant, such
    // as uTexture without a texture. send() and sendInt() skip those, so prepare() need not know
    // which uniforms each variant keeps.
    for (uint32_t u = 0; u < kUniformCount; ++u)
        program->location[u] = program->name ? glGetUniformLocation(program->name, kUniformNames[u]) : -1;
    return program;
}

// Acts on the program in use, so p must be bound first. GL keeps uniform values in the program
// object, which is why the sent values are stored per program and outlive a switch to another one.
void GlFixedFunction::send(Program& p, Uniform u, const float* values, uint32_t count, bool matrix)
{
    const int loc = p.location[u];
    if (loc < 0)
        return;
    const size_t bytes = (matrix ? 16 : size_t(count) * 4) * sizeof(float);
    if (p.known[u] && std::memcmp(p.sent[u].data(), values, bytes) == 0)
        return;
    std::memcpy(p.sent[u].data(), values, bytes);
    p.known[u] = true;
    // Passed untransposed, the rows of a row-vector matrix arrive as GLSL columns. The shader's
    // matrix * vector therefore equals vector * matrix here, which fits viewProj being view times
    // projection.
    if (matrix)
        glUniformMatrix4fv(loc, 1, GL_FALSE, values);
    else if (count == 1)
        glUniform1f(loc, values[0]);
    else
        glUniform4fv(loc, static_cast<GLsizei>(count / 4), values);
}

// The integer is kept as a float in the first stored element, which is exact for small values such
// as a texture unit.
void GlFixedFunction::sendInt(Program& p, Uniform u, int value)
{
    const int loc = p.location[u];
    if (loc < 0 || (p.known[u] && static_cast<int>(p.sent[u][0]) == value))
        return;
    p.sent[u][0] = static_cast<float>(value);
    p.known[u] = true;
    glUniform1i(loc, value);
}

bool GlFixedFunction::prepare(const GfxDeviceState& s, bool pretransformed, bool vertexColor,
                                      const Matrix& viewProj, unsigned int& bound)
{
    const uint32_t key = keyOf(s, pretransformed, vertexColor);
    std::unique_ptr<Program>& slot = m_programs[key];
    // A failed build fills the slot as well, so later draws with this key return false at once
    // without compiling or logging again.
    if (!slot)
        slot = build(key);
    Program& p = *slot;
    if (!p.name)
        return false;
    // Has to come before the uniforms are sent, as glUniform calls go to the program in use. bound
    // must name what the context really has: a stale value would skip the switch and send the
    // values to another program.
    if (bound != p.name) {
        glUseProgram(p.name);
        bound = p.name;
    }
    auto rs = [&](RenderState r) { return s.renderStates[static_cast<size_t>(r)]; };
    float v[16];
    if (pretransformed) {
        const Viewport& vp = s.viewport;
        v[0] = float(vp.x), v[1] = float(vp.y), v[2] = float(vp.width), v[3] = float(vp.height);
        send(p, kViewport, v, 4);
    } else {
        send(p, kWorld, &s.world.m[0][0], 16, true);
        send(p, kViewProj, &viewProj.m[0][0], 16, true);
    }
    // Decided by the key and not by the render state, so pretransformed draws skip the lights even
    // when lighting is on.
    if (key & kLighting) {
        argbToFloats(rs(RenderState::Ambient), v);
        send(p, kAmbient, v, 4);
        colorToFloats(s.material.diffuse, v);
        send(p, kMatDiffuse, v, 4);
        colorToFloats(s.material.ambient, v);
        send(p, kMatAmbient, v, 4);
        colorToFloats(s.material.emissive, v);
        send(p, kMatEmissive, v, 4);
        float vecs[kMaxLights * 4], attens[kMaxLights * 4], diffs[kMaxLights * 4], ambs[kMaxLights * 4];
        uint32_t count = 0;
        for (uint32_t i = 0; i < kMaxLights; ++i) {
            // Skips the same lights as keyOf(), so array element i belongs to bit i of POINT_MASK.
            if (!s.lightOn[i])
                continue;
            const Light& l = s.lights[i];
            float* d = &vecs[count * 4];
            if (l.type == LightType::Directional) {
                Vec3 dir = l.direction;
                // The shader uses the direction as it is, so its length would scale the
                // brightness: (0, -2, 0) is sent as (0, -1, 0). A zero direction stays zero, which
                // leaves the light with only its ambient part.
                const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
                if (len > 0)
                    dir = {dir.x / len, dir.y / len, dir.z / len};
                d[0] = dir.x, d[1] = dir.y, d[2] = dir.z, d[3] = 0;
            } else {
                // A spot light's cone is not kept: it lights as a point light.
                d[0] = l.position.x, d[1] = l.position.y, d[2] = l.position.z, d[3] = 1;
            }
            float* a = &attens[count * 4];
            a[0] = l.attenuation0, a[1] = l.attenuation1, a[2] = l.attenuation2, a[3] = l.range;
            colorToFloats(l.diffuse, &diffs[count * 4]);
            colorToFloats(l.ambient, &ambs[count * 4]);
            ++count;
        }
        // With lighting on but no light enabled the shader's loop runs zero times, and only
        // emissive and global ambient remain.
        if (count) {
            send(p, kLightVec, vecs, count * 4);
            send(p, kLightAtten, attens, count * 4);
            send(p, kLightDiffuse, diffs, count * 4);
            send(p, kLightAmbient, ambs, count * 4);
        }
    }
    // The sampler reads texture unit 0, so the stage's texture has to be bound there. The value is
    // constant and goes out once per program.
    sendInt(p, kTexture, 0);
    if ((key >> kAlphaFuncShift) & 15) {
        // Only the low byte of the reference counts, scaled to the shader's 0 to 1 alpha: 128
        // becomes about 0.502.
        v[0] = (rs(RenderState::AlphaRef) & 0xFF) / 255.0f;
        send(p, kAlphaRef, v, 1);
    }
    return true;
}

}
