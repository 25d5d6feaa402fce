/*
 * Loads the component as a shared library and uses it as a foreign host program would, through its
 * exports and COM interfaces. ComHost points the library at a registry in a temporary directory,
 * Configure fills it with the command line tool, and Load looks up the exports that the string,
 * control and message methods call, so it has to run before them. Events come back through
 * RecordingSink::Invoke, which copies them into an EventLog. Tests read that log while PumpUntil
 * lets the library process its messages.
 */
#include "com_host.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "run_program.h"

namespace revovu::test {
namespace {

// An unset variable gives an empty string, as a std::string cannot be made from null.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The type of the pointer comes from the member passed in. A failed ASSERT leaves only Find, so
// Load goes on and reports each missing export by name.
template <typename Function>
void Find(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    ASSERT_NE(out, nullptr) << name << " is not exported";
}

// UTF-16 to UTF-8 without the library's help: the host reads what it was given.
std::string Utf8Of(const char16_t* units, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        char32_t c = units[i];
        // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. A high surrogate at the very end has no partner and is encoded
        // as it stands.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then twice 6 bits.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

void EventLog::Add(Event event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

// Returns a copy, so callers can go through the events without the lock while new ones arrive.
std::vector<Event> EventLog::All() {
    std::lock_guard lock(mutex_);
    return events_;
}

// DISPID_UNKNOWN stands for any event of the sink. The lock is left to All(), and the search runs
// on its copy.
std::vector<Event> EventLog::Of(int sink, DISPID id) {
    std::vector<Event> found;
    for (const Event& event : All()) {
        if (event.sink == sink && (id == DISPID_UNKNOWN || event.id == id)) {
            found.push_back(event);
        }
    }
    return found;
}

// The sink's own event interface is a dispatch interface, so one IDispatch pointer answers for all
// three. The reference added here belongs to the caller.
HRESULT RecordingSink::QueryInterface(REFIID riid, void** out) {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__PVIEvents) {
        AddRef();
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT RecordingSink::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

// Checks how the library calls the sink, noting a departure in problems instead of failing the
// call, and then records the event.
HRESULT RecordingSink::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
    if (riid != IID_NULL || lcid != LOCALE_USER_DEFAULT || flags != DISPATCH_METHOD ||
        result != nullptr || excep != nullptr || argErr != nullptr || params == nullptr ||
        params->cNamedArgs != 0) {
        problems.push_back("event " + std::to_string(id) + " called unconventionally");
    }
    Event event{number_, id, {}};
    // Three arguments are read as 2, 1, 0, which puts them in the log in their declared order.
    // Testing before the decrement ends the loop at 0 although the index is unsigned.
    for (UINT i = params->cArgs; i-- > 0;) {  // the last argument comes first
        const VARIANT& v = params->rgvarg[i];
        EventArgument argument{v.vt, 0, 0, ""};
        if (v.vt == VT_I4) {
            argument.number = v.lVal;
        } else if (v.vt == VT_DATE) {
            argument.date = v.date;
        } else if (v.vt == VT_BSTR) {
            // The text is copied, as the string belongs to the caller, and its length comes from
            // the BSTR because it may contain null characters.
            argument.text = Utf8Of(v.bstrVal, server_.stringLength(v.bstrVal));
        }
        event.arguments.push_back(argument);
    }
    // Logged before the callback runs, so onEvent finds this event in the log, whose lock is free
    // again by then.
    log_.Add(std::move(event));
    if (onEvent) {
        onEvent();
    }
    // A sink told to fail has still recorded the event, so a test can see what the library does
    // after the error.
    return fail ? E_FAIL : S_OK;
}

ComHost::ComHost() {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/revovu-com-XXXXXX";
    dir_ = mkdtemp(pattern);
    // The library reads this when it first opens the registry, after it was loaded.
    setenv("REVOVU_REGISTRY", (dir_ + "/registry.db").c_str(), 1);
}

ComHost::~ComHost() {
    // Strings and the exit call need code from the library, so both come before dlclose.
    for (BSTR text : texts_) {
        server_.freeString(text);
    }
    if (library_ != nullptr) {
        server_.syncExit(0);
        dlclose(library_);
    }
    // The overload with an error code does not throw, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void ComHost::Configure(const std::string& regText) {
    const std::string file = dir_ + "/configuration.reg";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool reads it.
    std::ofstream(file) << regText;
    const ProgramResult run = RunProgram({Environment("REVOVU_CLI"), "reg", "import", file});
    ASSERT_EQ(run.exitCode, 0) << run.output;
}

// The port name goes unescaped into key paths and quoted values, so it must hold no backslash or
// quotation mark. The pauses under Timing are all zero, and the baud rate 0001c200 is hexadecimal
// for 115200.
std::string ComHost::DeviceConfiguration(const std::string& port) {
    const std::string component =
        "[HKEY_LOCAL_MACHINE\\Software\\Ostrevan Software Engineering\\Parvela Velto Component";
    const std::string services =
        "[HKEY_LOCAL_MACHINE\\Software\\Ostrevan Software Engineering\\Parvela Services";
    return "Windows Registry Editor Version 5.00\n\n" + component + "]\n\"Ports\"=\"" + port +
           "|\"\n\"Outbox Active\"=dword:00000001\n\"Inbox Active\"=dword:00000000\n\n" +
           component +
           "\\Timing]\n\"DTR Settle\"=dword:00000000\n\"Disconnect Settle\"=dword:00000000\n"
           "\"Prompt Delay\"=dword:00000000\n\"Send Settle\"=dword:00000000\n"
           "\"Resend Pause\"=dword:00000000\n\"After PIN Entered\"=dword:00000000\n\n" +
           component + "\\" + port + "]\n\"Port\"=\"" + port +
           "\"\n\"Own Number\"=\"+4917000001\"\n\"Query PIN\"=dword:00000000\n"
           "\"Save PIN\"=dword:00000001\n\"Baud Rate\"=dword:0001c200\n\n" +
           services + "]\n\"Services\"=\"Sms|\"\n\"Default Service\"=\"Sms\"\n\n" + services +
           "\\Sms]\n\"Component Type\"=dword:00000001\n\"Name\"=\"Sms\"\n\"Port\"=\"" + port +
           "\"\n\"SMSC\"=\"\"\n\"Splitting\"=dword:00000001\n\"Resend Attempts\"=dword:00000000\n"
           "\"Add Before Message\"=\"\"\n\"Default Options\"=dword:00000000\n";
}

void ComHost::Load() {
    // RTLD_NOW makes a symbol that cannot be resolved fail here, not at its first call; RTLD_LOCAL
    // keeps the library's names from serving other libraries.
    library_ = dlopen(Environment("REVOVU_LIBRARY").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    Find(library_, "DllGetClassObject", server_.getClassObject);
    Find(library_, "DllCanUnloadNow", server_.canUnloadNow);
    Find(library_, "DllRegisterServer", server_.registerServer);
    Find(library_, "DllUnregisterServer", server_.unregisterServer);
    Find(library_, "SysAllocStringLen", server_.allocString);
    Find(library_, "SysAllocStringByteLen", server_.allocStringBytes);
    Find(library_, "SysFreeString", server_.freeString);
    Find(library_, "SysStringLen", server_.stringLength);
    Find(library_, "VariantClear", server_.variantClear);
    Find(library_, "PVSyncExit", server_.syncExit);
    Find(library_, "PVXProcessMessages", server_.processMessages);
    Find(library_, "PVRegisterCallbacks", server_.registerCallbacks);
}

// Returns null when either step fails, with the failure already recorded. The factory can go at
// once, as the control has its own reference, which the caller must release.
IPVICtl* ComHost::CreateControl() {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(
        server_.getClassObject(CLSID_PVICtl, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    if (factory == nullptr) {
        return nullptr;
    }
    IPVICtl* control = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPVICtl, reinterpret_cast<void**>(&control)),
              S_OK);
    factory->Release();
    return control;
}

// The string stays owned by the host and is freed in the destructor, so callers must not free it.
BSTR ComHost::Text(const std::u16string& text) {
    BSTR made = server_.allocString(text.data(), static_cast<UINT>(text.size()));
    texts_.push_back(made);
    return made;
}

std::string ComHost::Utf8(BSTR text) {
    return Utf8Of(text, server_.stringLength(text));
}

// Calls by name as a script would: the name is turned into a DISPID, then invoked. An unknown name
// returns its error before result is touched.
HRESULT ComHost::Call(IDispatch& object, const std::u16string& name, std::vector<VARIANT> arguments,
                      LONG* result, UINT* argErr) {
    // GetIDsOfNames takes pointers to writable text, and the parameter is const.
    std::u16string copy = name;
    LPOLESTR names[] = {copy.data()};
    DISPID id = 0;
    if (HRESULT hr = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        FAILED(hr)) {
        return hr;
    }
    // Invoke wants the last argument first, so an index returned in argErr counts from the end: 0
    // is the last one. The copies are shallow, and strings stay with their owner.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    VARIANT answer{};
    const HRESULT hr = object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                     &answer, nullptr, argErr);
    if (result != nullptr) {
        *result = answer.vt == VT_I4 ? answer.lVal : -999;
    }
    server_.variantClear(&answer);
    return hr;
}

VARIANT ComHost::Long(int32_t value) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Holds only the address, so the caller's variable must outlive the call.
VARIANT ComHost::LongRef(int32_t* value) {
    VARIANT v{};
    v.vt = VT_BYREF | VT_I4;
    v.plVal = value;
    return v;
}

VARIANT ComHost::Bstr(const std::u16string& text) {
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = Text(text);
    return v;
}

VARIANT ComHost::BstrRef(BSTR* value) {
    VARIANT v{};
    v.vt = VT_BYREF | VT_BSTR;
    v.pbstrVal = value;
    return v;
}

VARIANT ComHost::Date(double value) {
    VARIANT v{};
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

// A condition that already holds returns without pumping. At the deadline it is asked once more,
// since it may have come true after the loop's last test.
bool ComHost::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return done();
        }
        server_.processMessages(20);
    }
    return true;
}

// Both helper interfaces are released again, but the connection stays; the cookie is what Unadvise
// needs to end it.
DWORD ComHost::Advise(IUnknown& control, RecordingSink& sink) {
    IConnectionPointContainer* container = nullptr;
    control.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(DIID__PVIEvents, &point), S_OK);
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(&sink, &cookie), S_OK);
    point->Release();
    container->Release();
    return cookie;
}

void ComHost::Unadvise(IUnknown& control, DWORD cookie) {
    IConnectionPointContainer* container = nullptr;
    control.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    IConnectionPoint* point = nullptr;
    container->FindConnectionPoint(DIID__PVIEvents, &point);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    point->Release();
    container->Release();
}

}  // namespace revovu::test
