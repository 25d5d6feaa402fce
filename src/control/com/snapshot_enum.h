// IEnumConnections and IEnumConnectionPoints: both enumerate a snapshot taken when they were
// made, holding a reference to every interface in it.
#pragma once

#include <vector>

#include "control/com/com_object.h"

namespace revovu::com {

// The two overloads let SnapshotEnum count references the same way for both item forms. A
// CONNECTDATA keeps its interface in pUnk beside its cookie, while a connection point is the
// interface itself. Neither overload adds a reference.
inline IUnknown* InterfaceOf(const CONNECTDATA& item) {
    return item.pUnk;
}
inline IUnknown* InterfaceOf(IConnectionPoint* item) {
    return item;
}

template <typename Interface, typename Item, const IID* kIid>
class SnapshotEnum final : public ComObject<SnapshotEnum<Interface, Item, kIid>, Interface> {
  public:
    // Takes a reference to every item.
    explicit SnapshotEnum(std::vector<Item> items, size_t next = 0)
        : items_(std::move(items)), next_(next) {
        // The loop runs over items_, since the parameter has been moved from by now. Clone passes
        // a copy of items_ through here too, so each snapshot takes the references that its own
        // destructor releases.
        for (const Item& item : items_) {
            InterfaceOf(item)->AddRef();
        }
    }
    ~SnapshotEnum() override {
        for (const Item& item : items_) {
            InterfaceOf(item)->Release();
        }
    }

    HRESULT QueryInterface(REFIID riid, void** out) override {
        static constexpr InterfaceEntry<SnapshotEnum> kTable[] = {
            {kIid, As<SnapshotEnum, Interface>}};
        return AnswerFromTable<SnapshotEnum>(*this, kTable, riid, out);
    }

    // Each item handed out carries a reference of its own for the caller.
    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
        // Without fetched, a caller asking for several items could not tell how many came, so null
        // is accepted there just for a count of 0 or 1.
        if (out == nullptr || (count > 1 && fetched == nullptr)) {
            return E_POINTER;
        }
        ULONG given = 0;
        // With three items, next_ at 2 and a count of 5, one item is given, next_ becomes 3 and
        // the answer is S_FALSE.
        for (; given < count && next_ < items_.size(); ++given, ++next_) {
            out[given] = items_[next_];
            InterfaceOf(out[given])->AddRef();
        }
        if (fetched != nullptr) {
            *fetched = given;
        }
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // Next and Skip stop at the end of items_, which keeps this subtraction from wrapping.
        // With five items and next_ at 3, Skip(4) finds 2 left, moves to 5 and answers S_FALSE.
        const size_t left = items_.size() - next_;
        next_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT Clone(Interface** out) override {
        return HandOut(MakeObject<SnapshotEnum>(items_, next_), *kIid,
                       reinterpret_cast<void**>(out));
    }

  private:
    std::vector<Item> items_;
    size_t next_;
};

using ConnectionEnum = SnapshotEnum<IEnumConnections, CONNECTDATA, &IID_IEnumConnections>;
using ConnectionPointEnum =
    SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*, &IID_IEnumConnectionPoints>;

}  // namespace revovu::com
