/*
 * Wraps a class's create function in a COM object that makes instances on request. GetClassFactory
 * allocates that object and hands out the interface asked for; the creator's reference is then
 * dropped, so a failed query also frees the factory. Later CreateInstance calls pass riid and out
 * straight to the create function, whose HRESULT goes back unchanged.
 */
#include "control/com/class_factory.h"

#include "control/com/com_object.h"
#include "control/com/module_lock.h"

namespace revovu::com {
namespace {

class ClassFactory final : public ComObject<ClassFactory, IClassFactory> {
  public:
    explicit ClassFactory(CreateFunction create) : create_(create) {}

    HRESULT QueryInterface(REFIID riid, void** out) override {
        static constexpr InterfaceEntry<ClassFactory> kTable[] = {
            {&IID_IClassFactory, As<ClassFactory, IClassFactory>}};
        return AnswerFromTable<ClassFactory>(*this, kTable, riid, out);
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        // Aggregation is refused whatever riid is, with *out already null.
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        return create_(riid, out);
    }

    HRESULT LockServer(BOOL lock) override {
        // The count belongs to the module, not to this object, so a lock outlasts the factory's
        // own release.
        if (lock) {
            LockModule();
        } else {
            UnlockModule();
        }
        return S_OK;
    }

  private:
    CreateFunction create_;
};

}  // namespace

HRESULT GetClassFactory(CreateFunction create, REFIID riid, void** out) {
    return HandOut(MakeObject<ClassFactory>(create), riid, out);
}

}  // namespace revovu::com
