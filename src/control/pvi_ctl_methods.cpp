// IPVICtl: each method converts its arguments, calls the exported function that does the work
// and gives S_OK with that function's status code in *plResult. Only a missing result pointer
// (E_POINTER) or a BSTR that holds no text (E_INVALIDARG) fail the call itself.
#include <array>
#include <vector>

#include "control/about_box.h"
#include "control/host_bstr.h"
#include "control/pvi_ctl.h"
#include "revovu/revovu.h"

namespace revovu::control {
namespace {

// The buffers the texts come back through: names and properties 10240 bytes, the library's
// name 1024.
constexpr int32_t kListBuffer = 10240;
constexpr int32_t kNameBuffer = 1024;

// Calls the function with a buffer of that capacity and hands its text over as a new BSTR,
// which stays empty when the function did not fill the buffer (status 6 among others).
template <typename Call>
HRESULT TextOut(int32_t capacity, BSTR* out, LONG* plResult, Call call) {
    if (out == nullptr || plResult == nullptr) {
        return E_POINTER;
    }
    std::vector<char> buffer(static_cast<size_t>(capacity), '\0');
    int32_t size = capacity;
    *plResult = call(buffer.data(), &size);
    *out = BstrOfHostText(buffer.data());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The host texts of BSTR arguments, or nullopt when one of them holds none.
template <size_t N>
std::optional<std::array<std::string, N>> HostTexts(const BSTR (&texts)[N]) {
    std::array<std::string, N> host;
    for (size_t i = 0; i < N; ++i) {
        auto text = HostTextOf(texts[i]);
        if (!text) {
            return std::nullopt;
        }
        host[i] = std::move(*text);
    }
    return host;
}

// Gives S_OK with the status code of the call in *plResult.
template <typename Call>
HRESULT Result(LONG* plResult, Call call) {
    if (plResult == nullptr) {
        return E_POINTER;
    }
    *plResult = call();
    return S_OK;
}

}  // namespace

HRESULT PviCtl::MessageSend(LONG* plIndex, BSTR bstrService, BSTR bstrDestinator,
                            BSTR bstrOriginator, DATE dateTimeToSend, LONG lOptions,
                            BSTR bstrMessage, LONG* plResult) {
    auto texts = HostTexts({bstrService, bstrDestinator, bstrOriginator, bstrMessage});
    if (!texts) {
        return E_INVALIDARG;
    }
    const auto& [service, destination, originator, message] = *texts;
    return Result(plResult, [&] {
        return PVMessageSend(plIndex, service.c_str(), "", destination.c_str(), originator.c_str(),
                             dateTimeToSend, lOptions, message.c_str());
    });
}

HRESULT PviCtl::LibraryConfigDlg(LONG lParentWnd, LONG* plChanges, LONG* plResult) {
    return Result(plResult, [&] { return PVLibraryConfigDlg(lParentWnd, 1, "", plChanges); });
}

HRESULT PviCtl::LibraryConfigDlgEx(LONG lParentWnd, LONG lType, BSTR bstrPrameter, LONG* plChanges,
                                   LONG* plResult) {
    auto parameter = HostTextOf(bstrPrameter);
    if (!parameter) {
        return E_INVALIDARG;
    }
    return Result(plResult, [&] {
        return PVLibraryConfigDlg(lParentWnd, lType, parameter->c_str(), plChanges);
    });
}

HRESULT PviCtl::MessageDelete(LONG lIndex, LONG* plCount, LONG* plResult) {
    return Result(plResult, [&] { return PVMessageDelete(lIndex, plCount, ""); });
}

HRESULT PviCtl::SpoolerStart(LONG* plSpoolerType, LONG* plResult) {
    return Result(plResult, [&] { return PVSpoolerStart(plSpoolerType); });
}

HRESULT PviCtl::SpoolerStop(LONG* plSpoolerType, LONG* plResult) {
    return Result(plResult, [&] { return PVSpoolerStop(plSpoolerType); });
}

HRESULT PviCtl::SpoolerTransmitNow(LONG* plSpoolerType, LONG* plResult) {
    return Result(plResult, [&] { return PVSpoolerTransmitNow(plSpoolerType); });
}

HRESULT PviCtl::SpoolerGetStatus(LONG lSpoolerType, LONG* plStatus, LONG* plMessageType,
                                 LONG* plMessages, LONG* plResult) {
    return Result(plResult, [&] {
        return PVSpoolerGetStatus(lSpoolerType, plStatus, plMessageType, plMessages);
    });
}

HRESULT PviCtl::ServiceGetNames(BSTR* pbstrServices, LONG* plCount, LONG* plResult) {
    return TextOut(kListBuffer, pbstrServices, plResult, [&](char* buffer, int32_t* size) {
        return PVServiceGetNames(buffer, size, plCount);
    });
}

HRESULT PviCtl::ServiceGetProps(BSTR bstrServiceName, LONG* plMessageType, BSTR* pbstrProperties,
                                LONG* plResult) {
    auto service = HostTextOf(bstrServiceName);
    if (!service) {
        return E_INVALIDARG;
    }
    return TextOut(kListBuffer, pbstrProperties, plResult, [&](char* buffer, int32_t* size) {
        return PVServiceGetProps(service->c_str(), plMessageType, buffer, size);
    });
}

HRESULT PviCtl::LibraryGetName(BSTR* pbstrLibName, LONG* plResult) {
    return TextOut(kNameBuffer, pbstrLibName, plResult,
                   [](char* buffer, int32_t* size) { return PVLibraryGetName(buffer, size); });
}

HRESULT PviCtl::LibraryGetAPIVersion(LONG* plAPIVersion, LONG* plResult) {
    return Result(plResult, [&] { return PVLibraryGetAPIVersion(plAPIVersion); });
}

// The time-out has no effect, as in the exported functions.
HRESULT PviCtl::SyncInit(LONG lTimeOut, LONG* plResult) {
    return Result(plResult, [&] { return PVSyncInit(lTimeOut); });
}

HRESULT PviCtl::SyncExit(LONG lTimeOut, LONG* plResult) {
    return Result(plResult, [&] { return PVSyncExit(lTimeOut); });
}

HRESULT PviCtl::AboutBox() {
    ShowAboutBox();
    return S_OK;
}

}  // namespace revovu::control
