#pragma once
// Receives the calls a movie makes into the program, by name: the four
// common ones have operations of their own, any other name goes to onCall.
// Program classes that drive a movie derive from it; the base does nothing.

#include "foundation/core/CzString.h"
#include "toolkit/flash/CuPrimitiveArg.h"

class IuFlashView;

class CuAsProcessor {
public:
    virtual ~CuAsProcessor() = default;
    virtual void onCreationComplete(IuFlashView* /*view*/, const CuArgumentList& /*args*/) {}
    virtual void onOk(IuFlashView* /*view*/, const CuArgumentList& /*args*/) {}
    virtual void onCancel(IuFlashView* /*view*/, const CuArgumentList& /*args*/) {}
    virtual void onApply(IuFlashView* /*view*/, const CuArgumentList& /*args*/) {}
    virtual void onCall(IuFlashView* /*view*/, const NzFoundation::CzString& /*name*/, const CuArgumentList& /*args*/) {}

    // Hands a call to the operation its name chooses.
    void dispatch(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args)
    {
        const std::u16string& n = name.text();
        if (n == u"onCreationComplete")
            onCreationComplete(view, args);
        else if (n == u"onOk")
            onOk(view, args);
        else if (n == u"onCancel")
            onCancel(view, args);
        else if (n == u"onApply")
            onApply(view, args);
        else
            onCall(view, name, args);
    }
};
