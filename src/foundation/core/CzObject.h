#pragma once
// Run-time class records. Every command class carries a static record (name,
// class id, base record, factory) and is registered in the class registry,
// which creates received commands by class id from per-class pools.
//
// Declare a class with NZ_DECLARE_CLASS(Class, Base) inside its body; it must be
// default-constructible and copy-assignable (a plain value), because reset()
// assigns a default-constructed instance to bring every field back to its default.

#include <atomic>
#include <cstdint>

namespace NzFoundation {

class CzObject;
class CzObjectPool;

struct CzRuntimeClass {
    const char* name;
    uint32_t classId;
    const CzRuntimeClass* base;
    CzObject* (*factory)();
    // Set by the class registry when the class is registered, so that an
    // instance goes back to its pool without a look-up.
    mutable std::atomic<CzObjectPool*> pool{nullptr};
};

// CRC-32 of the ASCII name (reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, no final inversion): "CmJoinGameCmd" gives 0xA09512E9.
constexpr uint32_t classNameCrc(const char* name)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (; name && *name; ++name) {
        crc ^= static_cast<uint8_t>(*name);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

class CzObject {
public:
    virtual ~CzObject() = default;

    static CzRuntimeClass& runtimeClass();
    virtual const CzRuntimeClass* getRuntimeClass() const { return &runtimeClass(); }
    virtual CzObject* createInstance() const { return new CzObject(); }
    // Back to the default field values; pools call it before handing an instance out.
    virtual void reset() {}
    // Hook called each time an instance is taken from its pool.
    virtual void onRecycle() {}

    uint32_t getClassId() const { return getRuntimeClass()->classId; }
    const char* getClassName() const { return getRuntimeClass()->name; }
    bool hasBaseClass() const { return getRuntimeClass()->base != nullptr; }
    uint32_t getBaseClassId() const { return hasBaseClass() ? getRuntimeClass()->base->classId : 0; }
    const char* getBaseClassName() const { return hasBaseClass() ? getRuntimeClass()->base->name : ""; }
    // True when this class derives from the class of the given record, at any depth.
    bool isKindOf(const CzRuntimeClass& ancestor) const;
    void destroy() { delete this; }
};

}

#define NZ_DECLARE_CLASS(Class, Base)                                                       \
    NZ_DECLARE_CLASS_OWN_RESET(Class, Base)                                                 \
public:                                                                                     \
    void reset() override { *this = Class(); }                                              \
                                                                                            \
private:

// For a class whose reset() brings its fields back to their defaults in a
// cheaper way than a fresh object assigned over it (it defines reset itself).
#define NZ_DECLARE_CLASS_OWN_RESET(Class, Base)                                             \
public:                                                                                     \
    static ::NzFoundation::CzRuntimeClass& runtimeClass()                                   \
    {                                                                                       \
        static ::NzFoundation::CzRuntimeClass record {                                      \
            #Class, ::NzFoundation::classNameCrc(#Class), &Base::runtimeClass(),            \
            []() -> ::NzFoundation::CzObject* { return new Class(); }};                     \
        return record;                                                                      \
    }                                                                                       \
    const ::NzFoundation::CzRuntimeClass* getRuntimeClass() const override { return &runtimeClass(); } \
    ::NzFoundation::CzObject* createInstance() const override { return new Class(); }       \
                                                                                            \
private:
