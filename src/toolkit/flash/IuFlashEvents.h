#pragma once
// What a movie player reports to its view: ready state, progress, FSCommand
// and external calls (request XML). The base takes each and does nothing.

#include "foundation/core/CzString.h"

#include <cstdint>

class IuFlashEvents {
public:
    static constexpr int32_t kOk = 0;

    virtual ~IuFlashEvents() = default;
    virtual int32_t OnReadyStateChange(int32_t /*state*/) { return kOk; }
    virtual int32_t OnProgress(int32_t /*percent*/) { return kOk; }
    virtual int32_t OnFSCommand(const NzFoundation::CzString& /*command*/, const NzFoundation::CzString& /*args*/)
    {
        return kOk;
    }
    virtual int32_t OnFlashCall(const NzFoundation::CzString& /*request*/) { return kOk; }
};
