// The telephony functions as the component calls them. Each stub loads the provider library
// at its first call (unless another stub did) and looks its own name up there once; when the
// library or the name is missing it answers kLineErrOperationUnavail, then and on every later
// call. Text arguments are UTF-8.
#pragma once

#include <cstdint>

#include "telephony/line_types.h"

namespace revovu::telephony {

int32_t lineAccept(CallHandle call, const char* userUserInfo, uint32_t size);
int32_t lineAnswer(CallHandle call, const char* userUserInfo, uint32_t size);
int32_t lineClose(LineHandle line);
int32_t lineDeallocateCall(CallHandle call);
int32_t lineDrop(CallHandle call, const char* userUserInfo, uint32_t size);
int32_t lineGetAddressStatus(LineHandle line, uint32_t addressId, LineAddressStatus* status);
int32_t lineGetCallStatus(CallHandle call, LineCallStatus* status);
int32_t lineGetCountry(uint32_t countryId, uint32_t apiVersion, LineCountryList* list);
int32_t lineGetDevCaps(LineAppHandle app, uint32_t deviceId, uint32_t apiVersion,
                       uint32_t extVersion, LineDevCaps* caps);
int32_t lineGetDevConfig(uint32_t deviceId, VarString* config, const char* deviceClass);
int32_t lineGetID(LineHandle line, uint32_t addressId, CallHandle call, uint32_t select,
                  VarString* deviceId, const char* deviceClass);
int32_t lineInitialize(LineAppHandle* app, void* instance, LineCallback callback,
                       const char* appName, uint32_t* numDevs);
int32_t lineNegotiateAPIVersion(LineAppHandle app, uint32_t deviceId, uint32_t apiLowVersion,
                                uint32_t apiHighVersion, uint32_t* apiVersion,
                                LineExtensionId* extensionId);
int32_t lineOpen(LineAppHandle app, uint32_t deviceId, LineHandle* line, uint32_t apiVersion,
                 uint32_t extVersion, uintptr_t callbackInstance, uint32_t privileges,
                 uint32_t mediaModes, const LineCallParams* callParams);
int32_t lineSetCallPrivilege(CallHandle call, uint32_t callPrivilege);
int32_t lineSetDevConfig(uint32_t deviceId, const void* config, uint32_t size,
                         const char* deviceClass);
int32_t lineSetStatusMessages(LineHandle line, uint32_t lineStates, uint32_t addressStates);
int32_t lineShutdown(LineAppHandle app);
int32_t lineTranslateDialog(LineAppHandle app, uint32_t deviceId, uint32_t apiVersion,
                            int32_t owner, const char* addressIn);

}  // namespace revovu::telephony
