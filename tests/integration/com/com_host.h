// A COM host of the library: a registry of its own, the library loaded with dlopen and the
// server's functions looked up by name, the control made through its class factory, calls
// through IDispatch by name, and sinks that record every event they are given.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "revovu/com.h"
#include "revovu/revovu.h"

namespace revovu::test {

using namespace revovu::com;

// The functions of the loaded library.
struct Server {
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
    DllRegisterServerFunction registerServer = nullptr;
    DllUnregisterServerFunction unregisterServer = nullptr;
    SysAllocStringLenFunction allocString = nullptr;
    SysAllocStringByteLenFunction allocStringBytes = nullptr;
    SysFreeStringFunction freeString = nullptr;
    SysStringLenFunction stringLength = nullptr;
    VariantClearFunction variantClear = nullptr;
    int32_t (*syncExit)(int32_t) = nullptr;
    int32_t (*processMessages)(int32_t) = nullptr;
    int32_t (*registerCallbacks)(PVInfoCallback, PVSentCallback, PVReceivedCallback,
                                 int32_t*) = nullptr;
};

// One argument of an event, as a sink saw it.
struct EventArgument {
    VARTYPE vt;
    int32_t number;
    double date;
    std::string text;
};

struct Event {
    int sink;
    DISPID id;
    std::vector<EventArgument> arguments;  // in the event's order
};

// Every event of every sink, in the order they came.
class EventLog {
  public:
    void Add(Event event);
    std::vector<Event> All();
    std::vector<Event> Of(int sink, DISPID id = DISPID_UNKNOWN);

  private:
    std::mutex mutex_;
    std::vector<Event> events_;
};

// An event sink; it records what Invoke is given. fail: Invoke answers E_FAIL after
// recording; onEvent runs within Invoke.
class RecordingSink final : public IDispatch {
  public:
    RecordingSink(const Server& server, EventLog& log, int number)
        : server_(server), log_(log), number_(number) {}
    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override { return --references_; }  // the test owns the sink
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;

    ULONG references() const { return references_; }
    bool fail = false;
    std::function<void()> onEvent;
    std::vector<std::string> problems;  // what the control passed wrong

  private:
    const Server& server_;
    EventLog& log_;
    int number_;
    std::atomic<ULONG> references_{1};
};

class ComHost : public ::testing::Test {
  protected:
    ComHost();
    ~ComHost() override;

    // Imports .reg text with the revovu command; before Load, which reads the services.
    void Configure(const std::string& regText);
    // The component key with a port on the link and a default service "Sms" through it, the
    // outbox spooler active and the line's delays at 0.
    static std::string DeviceConfiguration(const std::string& port);
    void Load();

    IPVICtl* CreateControl();
    // A new BSTR of the UTF-16 text; freed with the host.
    BSTR Text(const std::u16string& text);
    std::string Utf8(BSTR text);
    // Invoke by name: the arguments in the method's order; the result's VT_I4, or the failure.
    HRESULT Call(IDispatch& object, const std::u16string& name, std::vector<VARIANT> arguments,
                 LONG* result = nullptr, UINT* argErr = nullptr);
    static VARIANT Long(int32_t value);
    static VARIANT LongRef(int32_t* value);
    VARIANT Bstr(const std::u16string& text);
    static VARIANT BstrRef(BSTR* value);
    static VARIANT Date(double value);

    // Dispatches this thread's messages until done() or the time is up; done()'s last answer.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    DWORD Advise(IUnknown& control, RecordingSink& sink);
    void Unadvise(IUnknown& control, DWORD cookie);

    Server server_;
    EventLog log_;

  private:
    std::string dir_;
    void* library_ = nullptr;
    std::vector<BSTR> texts_;
};

}  // namespace revovu::test
