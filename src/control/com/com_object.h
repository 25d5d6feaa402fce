// The IUnknown part every object of the runtime shares: a reference count that starts at 1
// (the creator's reference), the module locked while the object lives, and QueryInterface
// answered from a table of the interfaces the object implements, in table order.
#pragma once

#include <atomic>
#include <new>
#include <span>
#include <utility>

#include "control/com/module_lock.h"
#include "revovu/com.h"

namespace revovu::com {

// One row of an interface table: the identifier and how the object is seen through it.
template <typename Object>
struct InterfaceEntry {
    const IID* iid;
    IUnknown* (*as)(Object& object);
};

template <typename Object, typename Interface>
IUnknown* As(Object& object) {
    return static_cast<Interface*>(&object);
}

// Answers a QueryInterface from the table; IUnknown is the first row's interface.
template <typename Object>
HRESULT AnswerFromTable(Object& object, std::span<const InterfaceEntry<Object>> table, REFIID riid,
                        void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    for (const auto& entry : table) {
        if (*entry.iid == riid || (riid == IID_IUnknown && &entry == table.data())) {
            IUnknown* itf = entry.as(object);
            itf->AddRef();
            *out = itf;
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

// Derives from the interfaces and implements AddRef and Release for all of them.
template <typename Derived, typename... Interfaces>
class ComObject : public Interfaces... {
  public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete static_cast<Derived*>(this);
        }
        return left;
    }
    // A reference unless the object is already on its way out (the count reached zero).
    bool TryAddRef() {
        ULONG count = references_.load();
        while (count != 0) {
            if (references_.compare_exchange_weak(count, count + 1)) {
                return true;
            }
        }
        return false;
    }

  protected:
    ComObject() = default;
    virtual ~ComObject() = default;

  private:
    ModuleObject module_;
    std::atomic<ULONG> references_{1};
};

// Makes an object with its creator's reference, or nullptr when the memory is not there.
template <typename Object, typename... Args>
Object* MakeObject(Args&&... args) {
    return new (std::nothrow) Object(std::forward<Args>(args)...);
}

// Hands out a reference to an object just made: E_OUTOFMEMORY when it was not, else the
// answer of its QueryInterface; the creator's reference is dropped either way.
template <typename Object>
HRESULT HandOut(Object* object, REFIID riid, void** out) {
    if (out == nullptr) {
        if (object != nullptr) {
            object->Release();
        }
        return E_POINTER;
    }
    *out = nullptr;
    if (object == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
}

}  // namespace revovu::com
