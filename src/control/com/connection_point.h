// The connection point of one event interface, part of its container: its references are the
// container's. Sinks are called in the order they were advised.
#pragma once

#include <mutex>
#include <vector>

#include "revovu/com.h"

namespace revovu::com {

class ConnectionPoint final : public IConnectionPoint {
  public:
    ConnectionPoint(IConnectionPointContainer& container, const IID& events);
    ~ConnectionPoint();  // lets every sink go
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

    // Calls Invoke of every sink with the event's DISPID, IID_NULL, the user's default
    // locale, DISPATCH_METHOD and the arguments, ignoring what it answers. A sink unadvised
    // meanwhile (by another sink, or by itself) is skipped; one that calls is kept alive
    // for the call.
    void Fire(DISPID id, DISPPARAMS& params);
    void DisconnectAll();

  private:
    struct Connection {
        DWORD cookie;
        IDispatch* sink;
    };
    std::vector<Connection> Snapshot();
    bool IsConnected(const Connection& connection);

    IConnectionPointContainer& container_;
    const IID events_;
    std::mutex mutex_;
    std::vector<Connection> connections_;
    DWORD lastCookie_ = 0;
};

}  // namespace revovu::com
