/*
 * Loads a model file through the resource store and puts a level-of-detail chain over its mesh.
 * The chain is generated on the first load of a name and reused from m_chains after that, while
 * materials and textures are taken from the store's model on each call. It also makes plain unit
 * boxes.
 */
#include "atrium/room/CuProgModelCache.h"

#include "atrium/room/RoomLog.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuResStore.h"

#include <chrono>

using namespace platform::gfx;

CuProgModel3D CuProgModelCache::loadProgModel(const NzFoundation::CzString& fileName)
{
    CuProgModel3D model;
    CuDeviceLock lock(m_device);
    // A store given through setStore goes before the device's own.
    CuResStore* store = m_store ? m_store : getResStoreOfDevice(m_device.get());
    if (!store)
        return model;
    // The store shares the mesh, materials and textures of the file.
    CuModel3D plain = store->loadModel(fileName);
    if (!plain.isLoaded())
        return model;
    // The lookup inserts a null entry for a new name, which the code below either fills or erases
    // again.
    ProgMeshPtr& chain = m_chains[fileName.text()];
    if (!chain) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        chain = GfxProgMesh::generate(plain.getMesh(), &error);
        if (!chain) {
            // Leaves no null entry behind, so size counts only real chains and the next call tries
            // again. The reference chain is not valid past this line.
            m_chains.erase(fileName.text());
            NZ_ERROR(roomlog::kModels, "CuXFileUtil::createPMesh; createPMesh failed; ret:%X\n", 0x80004005u);
            return model;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        NZ_TRACE(roomlog::kModels, "Face[%d,%d]; Time for creating PMesh is (%d)\n", int(chain->minFaces()), int(chain->maxFaces()),
                 int(ms.count()));
    }
    model.setPMesh(m_device, chain);
    // Runs over the materials and pairs texture i with material i. With 3 materials and 1 texture,
    // the second and third are given a null texture; textures beyond the last material are left
    // out.
    for (size_t i = 0; i < plain.materials().size(); ++i) {
        model.addTexture(i < plain.textures().size() ? plain.textures()[i] : nullptr, NzFoundation::CzString());
        model.addMaterial(plain.materials()[i]);
    }
    return model;
}

void CuProgModelCache::createBox(CuModel3D& out, int kind, const Material* material)
{
    if (kind != 0 && kind != 1)
        return;
    CuDeviceLock lock(m_device);
    out.setMesh(m_device, GfxMesh::createBox(1, 1, 1));
    if (material)
        out.addMaterial(*material);
}
