// The spooler functions: start, stop, transmit now and status of the inbox (bit 1) and the
// outbox (bit 2) spooler.
#include "core/component.h"
#include "revovu/revovu.h"

namespace {

using revovu::CComponent;

// -1 without component, 5 while not initialised, else 0 with the component in out.
int32_t Initialised(CComponent*& out) {
    out = revovu::TheComponent();
    if (out == nullptr) {
        return REVOVU_FAILED;
    }
    return out->IsInitialised() ? REVOVU_OK : REVOVU_NOT_INITIALISED;
}

int32_t RunningSpoolers(CComponent& component) {
    return (component.inbox().Stopped() ? 0 : REVOVU_SPOOLER_INBOX) |
           (component.outbox().Stopped() ? 0 : REVOVU_SPOOLER_OUTBOX);
}

// The frame of the functions that take a spooler bit set: the checks, then act on the
// component with the bits given; its result is returned.
template <typename Act>
int32_t WithSpoolers(int32_t* spoolers, Act act) {
    CComponent* component = nullptr;
    if (int32_t status = Initialised(component); status != REVOVU_OK) {
        return status;
    }
    if (spoolers == nullptr) {
        return REVOVU_MISSING_POINTER;
    }
    return act(*component, *spoolers);
}

// Acts on the inbox spooler for bit 1 and on the outbox spooler for bit 2.
template <typename Act>
void ForSpoolers(CComponent& component, int32_t bits, Act act) {
    if (bits & REVOVU_SPOOLER_INBOX) {
        act(component.inbox());
    }
    if (bits & REVOVU_SPOOLER_OUTBOX) {
        act(component.outbox());
    }
}

}  // namespace

extern "C" {

int32_t PVSpoolerStart(int32_t* spoolers) {
    return WithSpoolers(spoolers, [](CComponent& component, int32_t& bits) {
        if (!component.ports().AnyPortAnswering()) {
            component.inbox().Stop();
            component.outbox().Stop();
            return REVOVU_FAILED;
        }
        ForSpoolers(component, bits, [](auto& spooler) { spooler.Start(); });
        bits = RunningSpoolers(component);
        return REVOVU_OK;
    });
}

int32_t PVSpoolerStop(int32_t* spoolers) {
    return WithSpoolers(spoolers, [](CComponent& component, int32_t& bits) {
        ForSpoolers(component, bits, [](auto& spooler) { spooler.Stop(); });
        bits = RunningSpoolers(component);
        return REVOVU_OK;
    });
}

int32_t PVSpoolerTransmitNow(int32_t* spoolers) {
    return WithSpoolers(spoolers, [](CComponent& component, int32_t& bits) {
        ForSpoolers(component, bits, [](auto& spooler) { spooler.RunNow(); });
        bits &= REVOVU_SPOOLER_INBOX | REVOVU_SPOOLER_OUTBOX;  // those acted on
        return REVOVU_OK;
    });
}

int32_t PVSpoolerGetStatus(int32_t type, int32_t* status, int32_t* messageType, int32_t* count) {
    CComponent* component = nullptr;
    if (int32_t result = Initialised(component); result != REVOVU_OK) {
        return result;
    }
    if (status == nullptr || messageType == nullptr || count == nullptr) {
        return REVOVU_MISSING_POINTER;
    }
    *messageType = 1;  // a short message
    auto state = [](bool stopped) {
        return stopped ? REVOVU_SPOOLER_STOPPED : REVOVU_SPOOLER_RUNNING;
    };
    switch (type) {
        case REVOVU_SPOOLER_INBOX:
            *status = state(component->inbox().Stopped());
            *count = -1;
            break;
        case REVOVU_SPOOLER_OUTBOX:
            *status = state(component->outbox().Stopped());
            *count = component->outbox().WaitingCount();
            break;
        default:
            *status = 0;
            break;
    }
    return REVOVU_OK;
}

int32_t PVISpoolerStart(int32_t* spoolers) {
    return PVSpoolerStart(spoolers);
}
int32_t PVISpoolerStop(int32_t* spoolers) {
    return PVSpoolerStop(spoolers);
}
int32_t PVISpoolerTransmitNow(int32_t* spoolers) {
    return PVSpoolerTransmitNow(spoolers);
}
int32_t PVISpoolerGetStatus(int32_t type, int32_t* status, int32_t* messageType, int32_t* count) {
    return PVSpoolerGetStatus(type, status, messageType, count);
}

}  // extern "C"
