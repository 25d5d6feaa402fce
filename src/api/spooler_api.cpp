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

}  // namespace

extern "C" {

int32_t PVSpoolerStart(int32_t* spoolers) {
    CComponent* component = nullptr;
    if (int32_t status = Initialised(component); status != REVOVU_OK) {
        return status;
    }
    if (spoolers == nullptr) {
        return REVOVU_MISSING_POINTER;
    }
    if (!component->ports().AnyPortAnswering()) {
        component->inbox().Stop();
        component->outbox().Stop();
        return REVOVU_FAILED;
    }
    if (*spoolers & REVOVU_SPOOLER_INBOX) {
        component->inbox().Start();
    }
    if (*spoolers & REVOVU_SPOOLER_OUTBOX) {
        component->outbox().Start();
    }
    *spoolers = RunningSpoolers(*component);
    return REVOVU_OK;
}

int32_t PVSpoolerStop(int32_t* spoolers) {
    CComponent* component = nullptr;
    if (int32_t status = Initialised(component); status != REVOVU_OK) {
        return status;
    }
    if (spoolers == nullptr) {
        return REVOVU_MISSING_POINTER;
    }
    if (*spoolers & REVOVU_SPOOLER_INBOX) {
        component->inbox().Stop();
    }
    if (*spoolers & REVOVU_SPOOLER_OUTBOX) {
        component->outbox().Stop();
    }
    *spoolers = RunningSpoolers(*component);
    return REVOVU_OK;
}

int32_t PVSpoolerTransmitNow(int32_t* spoolers) {
    CComponent* component = nullptr;
    if (int32_t status = Initialised(component); status != REVOVU_OK) {
        return status;
    }
    if (spoolers == nullptr) {
        return REVOVU_MISSING_POINTER;
    }
    const int32_t asked = *spoolers;
    if (asked & REVOVU_SPOOLER_INBOX) {
        component->inbox().RunNow();
    }
    if (asked & REVOVU_SPOOLER_OUTBOX) {
        component->outbox().RunNow();
    }
    *spoolers = asked & (REVOVU_SPOOLER_INBOX | REVOVU_SPOOLER_OUTBOX);
    return REVOVU_OK;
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
