/*
 * Turns resource names into shared file bytes, textures and models. A model request reads the .X
 * bytes, parses them into a record and caches it, then builds the model from that record. Building
 * asks for each texture by name, which in turn goes through the byte cache, so one call can pass
 * through all three caches. These calls nest while the device lock is held, so the lock must be
 * re-entrant. Failed reads and parses are not cached and are tried again on the next request.
 */
#include "toolkit/CuResStore.h"

#include "foundation/core/CzFile.h"
#include "platform/gfx/XMeshLoader.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/IuPackageMgr.h"
#include "toolkit/ToolkitLog.h"

#include <algorithm>
#include <chrono>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
using namespace platform::gfx;

bool readPlainFile(const CzString& name, CzByteStream& out)
{
    std::string path = name.utf8();
    // The limit counts UTF-8 bytes, not characters: 259 pass, 260 do not.
    if (path.empty() || path.size() >= 260)
        return false;
    std::replace(path.begin(), path.end(), '\\', '/');
    // An empty file counts as read, so callers that need content test the size themselves.
    return NzFoundation::CzFile::readAll(path.c_str(), out) >= 0;
}

bool loadXMesh(const void* data, uint32_t size, const CuD3dDevice& device, const CzString& prefix, MeshPtr& mesh,
               std::vector<Material>& materials, std::vector<CzString>& textureNames)
{
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    // Cleared before the checks, so a failed load leaves no old mesh behind; the two vectors are
    // only appended to.
    mesh.reset();
    if (!device || !data || size == 0)
        return false;
    CuDeviceLock lock(device);
    std::vector<XMaterial> loaded;
    std::string error;
    if (!loadXMeshFromMemory(data, size, mesh, loaded, &error)) {
        NZ_WARN(toolkitlog::kResStore, "[Warning] loadXMesh(); %s\n", error.c_str());
        return false;
    }
    auto ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    // The loader joins, orders and cleans in one pass; the later steps take no time.
    NZ_TRACE(toolkitlog::kResStore, "Time for loading is (%d+%d+%d+%d)\n", ms, 0, 0, 0);
    // Each pass adds one material and one name, empty if need be, because buildModel() pairs them
    // by index.
    for (const XMaterial& m : loaded) {
        Material material = m.material;
        material.ambient = material.diffuse;
        materials.push_back(material);
        if (m.textureFile.empty()) {
            textureNames.emplace_back();
        } else {
            CzString name = prefix;
            name.text() += CzString(m.textureFile.c_str()).text();
            textureNames.push_back(name);
        }
    }
    return true;
}

CuResStore::CuResStore(const CuD3dDevice& device) : m_device(device) {}

CuResStore::~CuResStore() = default;

IuPackageMgr* CuResStore::packages() { return m_packages ? m_packages : getPackageMgr(); }

bool CuResStore::m_resFileStore(const CzString& name, CzByteStream& out)
{
    CuDeviceLock lock(m_device);
    if (auto it = m_files.find(name.text()); it != m_files.end()) {
        out.share(it->second);
        return true;
    }
    CzByteStream bytes(100);
    // The stream is passed by value, so its copies must share one buffer for the bytes to arrive
    // here.
    bool found = packages()->getData(name, bytes);
    if (!found)
        found = readPlainFile(name, bytes);
    if (!found) {
        NZ_WARN(toolkitlog::kResStore, "[Warning] CuResStore::m_resFileStore(); can't read file:[%s]\n", name.toUtf8());
        return false;
    }
    m_files.emplace(name.text(), bytes);
    out.share(bytes);
    return true;
}

TexturePtr CuResStore::loadTexture(const CzString& name, ImageInfo* info)
{
    CuDeviceLock lock(m_device);
    if (auto it = m_textures.find(name.text()); it != m_textures.end()) {
        if (info)
            *info = it->second.info;
        return it->second.texture;
    }
    CzByteStream bytes(100);
    // The file's bytes stay cached even if decoding fails below, so a retry decodes the same bytes
    // without reading the file again.
    if (!m_resFileStore(name, bytes) || bytes.size() == 0 || !m_device)
        return nullptr;
    TextureEntry entry;
    GfxResult r = m_device.get()->createTextureFromMemory(bytes.data(), bytes.size(), entry.texture, &entry.info);
    if (!succeeded(r) || !entry.texture) {
        NZ_ERROR(toolkitlog::kResStore, "[Error] CuResStore::loadTexture() failed; Texture name:[%s]; ret:%x(%s)\n",
                 name.toUtf8(), static_cast<unsigned>(r), getD3dErrorName(r));
        return nullptr;
    }
    // Filled in only on success; a failed load leaves the caller's info untouched.
    if (info)
        *info = entry.info;
    m_textures.emplace(name.text(), entry);
    return entry.texture;
}

CuModel3D CuResStore::buildModel(const MeshRecord& record)
{
    CuModel3D model;
    model.setMesh(m_device, record.mesh);
    for (size_t i = 0; i < record.materials.size(); ++i) {
        // A material without a texture file is painted by its colour alone.
        TexturePtr texture = record.textureNames[i].empty() ? nullptr : loadTexture(record.textureNames[i]);
        model.addTexture(texture, record.textureNames[i]);
        model.addMaterial(record.materials[i]);
    }
    return model;
}

CuModel3D CuResStore::loadModel(const CzString& fileName)
{
    CuDeviceLock lock(m_device);
    // Only the parsed record is reused: textures are looked up again, so one that failed earlier
    // gets another try.
    if (auto it = m_models.find(fileName.text()); it != m_models.end())
        return buildModel(it->second);
    CzByteStream bytes(100);
    CzString prefix;
    // Texture names are taken relative to the model's folder only for packaged models: "/a/b.x"
    // gives "/a/", so "c.bmp" becomes "/a/c.bmp". For a plain file the prefix stays empty.
    if (packages()->getData(fileName, bytes)) {
        const std::u16string& text = fileName.text();
        size_t slash = text.find_last_of(u"/\\");
        if (slash != std::u16string::npos)
            prefix = CzString(text.substr(0, slash + 1));
    } else {
        readPlainFile(fileName, bytes);
    }
    MeshRecord record;
    if (bytes.size() == 0
        || !loadXMesh(bytes.data(), bytes.size(), m_device, prefix, record.mesh, record.materials, record.textureNames))
        return CuModel3D();
    // Built before the record is moved into the cache, which empties it.
    CuModel3D model = buildModel(record);
    m_models.emplace(fileName.text(), std::move(record));
    return model;
}
