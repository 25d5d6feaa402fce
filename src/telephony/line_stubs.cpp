/*
 * Forwards each telephony call to the provider's function of the same name and hands its result
 * back unchanged. Every stub keeps its own function-local static, which resolves the address
 * during the first call; the language makes that initialization safe when several threads arrive
 * together. The look-up goes by the plain name, so a provider has to export its functions with C
 * linkage. Nothing is checked or converted on the way, which leaves pointers, sizes and handles to
 * the caller and the provider.
 */
#include "telephony/line_stubs.h"

#include "telephony/provider_library.h"

namespace revovu::telephony {

// The provider's function of the stub's own name, looked up at the stub's first call.
#define REVOVU_PROVIDER_FUNCTION(stub) static const ProviderFunction<decltype(stub)> provided(#stub)

// The stub doesn't measure the text; size goes on exactly as the caller gave it.
int32_t lineAccept(CallHandle call, const char* userUserInfo, uint32_t size) {
    REVOVU_PROVIDER_FUNCTION(lineAccept);
    return provided(call, userUserInfo, size);
}

int32_t lineAnswer(CallHandle call, const char* userUserInfo, uint32_t size) {
    REVOVU_PROVIDER_FUNCTION(lineAnswer);
    return provided(call, userUserInfo, size);
}

// Line, call and application handles are all uint32_t, so the compiler accepts one kind in place
// of another.
int32_t lineClose(LineHandle line) {
    REVOVU_PROVIDER_FUNCTION(lineClose);
    return provided(line);
}

int32_t lineDeallocateCall(CallHandle call) {
    REVOVU_PROVIDER_FUNCTION(lineDeallocateCall);
    return provided(call);
}

int32_t lineDrop(CallHandle call, const char* userUserInfo, uint32_t size) {
    REVOVU_PROVIDER_FUNCTION(lineDrop);
    return provided(call, userUserInfo, size);
}

int32_t lineGetAddressStatus(LineHandle line, uint32_t addressId, LineAddressStatus* status) {
    REVOVU_PROVIDER_FUNCTION(lineGetAddressStatus);
    return provided(line, addressId, status);
}

int32_t lineGetCallStatus(CallHandle call, LineCallStatus* status) {
    REVOVU_PROVIDER_FUNCTION(lineGetCallStatus);
    return provided(call, status);
}

// Success doesn't mean that entries were written. The provider here also answers kLineOk when the
// list is too small, with neededSize above totalSize and no entries, so a caller compares the two
// and calls again with a larger block. It reads totalSize on entry, so that has to be set before
// the call.
int32_t lineGetCountry(uint32_t countryId, uint32_t apiVersion, LineCountryList* list) {
    REVOVU_PROVIDER_FUNCTION(lineGetCountry);
    return provided(countryId, apiVersion, list);
}

// Several neighbouring parameters share the type uint32_t, so a swapped pair in the forwarding
// call would still compile.
int32_t lineGetDevCaps(LineAppHandle app, uint32_t deviceId, uint32_t apiVersion,
                       uint32_t extVersion, LineDevCaps* caps) {
    REVOVU_PROVIDER_FUNCTION(lineGetDevCaps);
    return provided(app, deviceId, apiVersion, extVersion, caps);
}

int32_t lineGetDevConfig(uint32_t deviceId, VarString* config, const char* deviceClass) {
    REVOVU_PROVIDER_FUNCTION(lineGetDevConfig);
    return provided(deviceId, config, deviceClass);
}

int32_t lineGetID(LineHandle line, uint32_t addressId, CallHandle call, uint32_t select,
                  VarString* deviceId, const char* deviceClass) {
    REVOVU_PROVIDER_FUNCTION(lineGetID);
    return provided(line, addressId, call, select, deviceId, deviceClass);
}

// The provider here refuses a null app, callback or numDevs, and reports zero devices on success.
// The handle it stores stays connected until it is passed to lineShutdown.
int32_t lineInitialize(LineAppHandle* app, void* instance, LineCallback callback,
                       const char* appName, uint32_t* numDevs) {
    REVOVU_PROVIDER_FUNCTION(lineInitialize);
    return provided(app, instance, callback, appName, numDevs);
}

// When the function is unavailable, apiVersion and extensionId are left untouched, so the result
// has to be tested before either is read.
int32_t lineNegotiateAPIVersion(LineAppHandle app, uint32_t deviceId, uint32_t apiLowVersion,
                                uint32_t apiHighVersion, uint32_t* apiVersion,
                                LineExtensionId* extensionId) {
    REVOVU_PROVIDER_FUNCTION(lineNegotiateAPIVersion);
    return provided(app, deviceId, apiLowVersion, apiHighVersion, apiVersion, extensionId);
}

int32_t lineOpen(LineAppHandle app, uint32_t deviceId, LineHandle* line, uint32_t apiVersion,
                 uint32_t extVersion, uintptr_t callbackInstance, uint32_t privileges,
                 uint32_t mediaModes, const LineCallParams* callParams) {
    REVOVU_PROVIDER_FUNCTION(lineOpen);
    return provided(app, deviceId, line, apiVersion, extVersion, callbackInstance, privileges,
                    mediaModes, callParams);
}

int32_t lineSetCallPrivilege(CallHandle call, uint32_t callPrivilege) {
    REVOVU_PROVIDER_FUNCTION(lineSetCallPrivilege);
    return provided(call, callPrivilege);
}

int32_t lineSetDevConfig(uint32_t deviceId, const void* config, uint32_t size,
                         const char* deviceClass) {
    REVOVU_PROVIDER_FUNCTION(lineSetDevConfig);
    return provided(deviceId, config, size, deviceClass);
}

int32_t lineSetStatusMessages(LineHandle line, uint32_t lineStates, uint32_t addressStates) {
    REVOVU_PROVIDER_FUNCTION(lineSetStatusMessages);
    return provided(line, lineStates, addressStates);
}

// With the provider here a handle can be shut down once; a second call gets
// kLineErrInvalAppHandle.
int32_t lineShutdown(LineAppHandle app) {
    REVOVU_PROVIDER_FUNCTION(lineShutdown);
    return provided(app);
}

int32_t lineTranslateDialog(LineAppHandle app, uint32_t deviceId, uint32_t apiVersion,
                            int32_t owner, const char* addressIn) {
    REVOVU_PROVIDER_FUNCTION(lineTranslateDialog);
    return provided(app, deviceId, apiVersion, owner, addressIn);
}

}  // namespace revovu::telephony
