/*
 * Keeps the sinks advised for one event interface and calls them when an event fires. Advise
 * stores a sink with the reference its QueryInterface gave, and Unadvise or DisconnectAll drops
 * that reference once. The mutex guards the connection list and the cookie counter; it is let go
 * before a sink is invoked or released, so a sink may call back in. Fire therefore works on a
 * snapshot and checks each entry again just before its call.
 */
#include "control/com/connection_point.h"

#include "control/com/snapshot_enum.h"

namespace revovu::com {

ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, const IID& events)
    : container_(container), events_(events) {}

ConnectionPoint::~ConnectionPoint() {
    DisconnectAll();
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint) {
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IConnectionPoint*>(this);
    return S_OK;
}

ULONG ConnectionPoint::AddRef() {
    return container_.AddRef();
}
ULONG ConnectionPoint::Release() {
    return container_.Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (iid == nullptr) {
        return E_POINTER;
    }
    *iid = events_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (container == nullptr) {
        return E_POINTER;
    }
    container_.AddRef();
    *container = &container_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (sink == nullptr || cookie == nullptr) {
        return E_POINTER;
    }
    *cookie = 0;
    void* events = nullptr;
    // A sink answers for the event interface; a plain IDispatch will do as well.
    if (FAILED(sink->QueryInterface(events_, &events)) &&
        FAILED(sink->QueryInterface(IID_IDispatch, &events))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    // The counter is raised before use, so the first cookie is 1 and differs from the 0 left
    // behind by a failed Advise.
    std::lock_guard lock(mutex_);
    *cookie = ++lastCookie_;
    // The cast from void* relies on the event interface deriving from IDispatch, as Fire calls
    // Invoke through this pointer.
    connections_.push_back({*cookie, static_cast<IDispatch*>(events)});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    IDispatch* sink = nullptr;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end(); ++it) {
            if (it->cookie == cookie) {
                sink = it->sink;
                connections_.erase(it);
                break;
            }
        }
    }
    if (sink == nullptr) {
        return CONNECT_E_NOCONNECTION;
    }
    sink->Release();  // outside the lock: the sink may call us as it goes
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
    std::vector<CONNECTDATA> items;
    {
        std::lock_guard lock(mutex_);
        for (const Connection& connection : connections_) {
            items.push_back({connection.sink, connection.cookie});
        }
    }
    return HandOut(MakeObject<ConnectionEnum>(std::move(items)), IID_IEnumConnections,
                   reinterpret_cast<void**>(out));
}

// The copy carries one extra reference for each sink, taken under the lock so that an Unadvise on
// another thread cannot drop the last one first. The caller must release them all.
std::vector<ConnectionPoint::Connection> ConnectionPoint::Snapshot() {
    std::lock_guard lock(mutex_);
    for (const Connection& connection : connections_) {
        connection.sink->AddRef();
    }
    return connections_;
}

// Compared by cookie, not by sink, because one sink may be advised twice and lose just one of its
// connections.
bool ConnectionPoint::IsConnected(const Connection& connection) {
    std::lock_guard lock(mutex_);
    for (const Connection& current : connections_) {
        if (current.cookie == connection.cookie) {
            return true;
        }
    }
    return false;
}

void ConnectionPoint::Fire(DISPID id, DISPPARAMS& params) {
    for (const Connection& connection : Snapshot()) {
        // With sinks 1, 2 and 3 advised, if 1 unadvises 2 during its call, 2 is still in the
        // snapshot but fails this test, and 3 is called next. A sink advised during the loop waits
        // for the next event.
        if (IsConnected(connection)) {
            connection.sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                    nullptr, nullptr, nullptr);
        }
        // Done for skipped sinks too, since Snapshot took a reference for each entry.
        connection.sink->Release();
    }
}

void ConnectionPoint::DisconnectAll() {
    std::vector<Connection> gone;
    {
        std::lock_guard lock(mutex_);
        // Emptying the list under the lock means a simultaneous Unadvise finds nothing, so no sink
        // is released twice.
        gone.swap(connections_);
    }
    for (const Connection& connection : gone) {
        connection.sink->Release();
    }
}

}  // namespace revovu::com
