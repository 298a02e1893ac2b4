#pragma once
// The resource store of one device: textures, file bytes and .X meshes loaded
// once and handed out shared. Caches are keyed by the exact name (case and
// slashes as given) and live as long as the device's registry entry. Files
// are read from the resource packages first (newest package first), then
// from the plain file system. Every operation takes the device lock.

#include "foundation/core/CzByteStream.h"
#include "foundation/core/CzString.h"
#include "platform/gfx/GfxMesh.h"
#include "platform/gfx/GfxTexture.h"
#include "toolkit/CuD3dDevice.h"
#include "toolkit/CuModel3D.h"

#include <map>
#include <string>
#include <vector>

class IuPackageMgr;

class CuResStore {
public:
    explicit CuResStore(const CuD3dDevice& device);
    ~CuResStore();
    CuResStore(const CuResStore&) = delete;
    CuResStore& operator=(const CuResStore&) = delete;

    // A model of the .X file; empty (not loaded) when the file is missing or
    // does not parse. Models of one name share the mesh and textures.
    CuModel3D loadModel(const NzFoundation::CzString& fileName);
    // The texture of the file, or null; info receives its image information.
    platform::gfx::TexturePtr loadTexture(const NzFoundation::CzString& name, platform::gfx::ImageInfo* info = nullptr);
    // The file's bytes, shared with the cache; false when no package or file holds it.
    bool m_resFileStore(const NzFoundation::CzString& name, NzFoundation::CzByteStream& out);

    // The packages to read; getPackageMgr() unless set (tests give their own).
    void setPackageMgr(IuPackageMgr* packages) { m_packages = packages; }

    size_t textureCacheSize() const { return m_textures.size(); }
    size_t modelCacheSize() const { return m_models.size(); }
    size_t fileCacheSize() const { return m_files.size(); }

private:
    struct TextureEntry {
        platform::gfx::TexturePtr texture;
        platform::gfx::ImageInfo info;
    };
    struct MeshRecord {
        platform::gfx::MeshPtr mesh;
        std::vector<platform::gfx::Material> materials;
        std::vector<NzFoundation::CzString> textureNames;
    };

    IuPackageMgr* packages();
    CuModel3D buildModel(const MeshRecord& record);

    CuD3dDevice m_device;
    IuPackageMgr* m_packages = nullptr;
    std::map<std::u16string, TextureEntry> m_textures;
    std::map<std::u16string, NzFoundation::CzByteStream> m_files;
    std::map<std::u16string, MeshRecord> m_models;
};

// Parses .X bytes into a mesh, its materials (ambient set to diffuse) and the
// texture names (prefix + the file's name; empty for none).
bool loadXMesh(const void* data, uint32_t size, const CuD3dDevice& device, const NzFoundation::CzString& prefix,
               platform::gfx::MeshPtr& mesh, std::vector<platform::gfx::Material>& materials,
               std::vector<NzFoundation::CzString>& textureNames);

// Appends a whole plain file to the stream; backslashes in the name are folder
// separators.
bool readPlainFile(const NzFoundation::CzString& name, NzFoundation::CzByteStream& out);
