/*
 * Serves ITypeLib from a LibraryData and holds the numbering and name helpers that the type
 * information objects share. A request for a type goes to GetTypeInfoOf, and a type information
 * object finds its way back through TypeIndex and GetTypeLibrary. ITypeLib's indexes reach the
 * library's own types, while TypeIndex and TypeAt go on into the imported ones. The objects keep
 * just a reference to the data, so they share no state that changes.
 */
#include "control/com/type_library.h"

#include "control/com/bstr_text.h"
#include "control/com/com_object.h"

namespace revovu::com {
namespace {

class TypeLibrary final : public ComObject<TypeLibrary, ITypeLib> {
  public:
    explicit TypeLibrary(const LibraryData& library) : library_(library) {}

    HRESULT QueryInterface(REFIID riid, void** out) override {
        static constexpr InterfaceEntry<TypeLibrary> kTable[] = {
            {&IID_ITypeLib, As<TypeLibrary, ITypeLib>}};
        return AnswerFromTable<TypeLibrary>(*this, kTable, riid, out);
    }

    UINT GetTypeInfoCount() override { return static_cast<UINT>(library_.types.size()); }

    HRESULT GetTypeInfo(UINT index, ITypeInfo** out) override {
        if (out == nullptr) {
            return E_INVALIDARG;
        }
        *out = nullptr;
        if (index >= library_.types.size()) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        return GetTypeInfoOf(library_, *library_.types[index], out);
    }

    HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
        if (kind == nullptr) {
            return E_INVALIDARG;
        }
        if (index >= library_.types.size()) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *kind = library_.types[index]->kind;
        return S_OK;
    }

    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** out) override {
        if (out == nullptr) {
            return E_INVALIDARG;
        }
        *out = nullptr;
        // Searches the library's own types, so the GUID of an imported type is not found here.
        for (const TypeData* type : library_.types) {
            if (type->guid == guid) {
                return GetTypeInfoOf(library_, *type, out);
            }
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }

    HRESULT GetLibAttr(TLIBATTR** out) override {
        if (out == nullptr) {
            return E_INVALIDARG;
        }
        *out = new (std::nothrow)
            TLIBATTR{library_.guid,         library_.lcid,         PointerSysKind(),
                     library_.majorVersion, library_.minorVersion, 0};
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT GetTypeComp(ITypeComp** comp) override {
        if (comp != nullptr) {
            *comp = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT GetDocumentation(int32_t index, BSTR* name, BSTR* doc, DWORD* helpContext,
                             BSTR* helpFile) override {
        const char* typeName = library_.name;
        const char* help = library_.help;
        // An index of -1 asks about the library itself. Other negative values are refused before
        // the cast to size_t could turn them into large positive ones.
        if (index != -1) {
            if (index < 0 || static_cast<size_t>(index) >= library_.types.size()) {
                return TYPE_E_ELEMENTNOTFOUND;
            }
            typeName = library_.types[index]->name;
            help = library_.types[index]->help;
        }
        GiveName(typeName, name);
        GiveName(help, doc);
        if (helpContext != nullptr) {
            *helpContext = 0;
        }
        if (helpFile != nullptr) {
            *helpFile = nullptr;
        }
        return S_OK;
    }

    HRESULT IsName(LPOLESTR name, ULONG, BOOL* found) override {
        if (name == nullptr || found == nullptr) {
            return E_INVALIDARG;
        }
        *found = 0;
        // Type names and function names are compared, but not parameter names. Once one type has
        // matched, found stays set through the rest of the loop.
        for (const TypeData* type : library_.types) {
            bool match = SameName(type->name, name);
            for (const FunctionData& function : type->functions) {
                match = match || SameName(function.name, name);
            }
            *found = *found || match;
        }
        return S_OK;
    }

    HRESULT FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT*) override {
        return E_NOTIMPL;
    }

    void ReleaseTLibAttr(TLIBATTR* attr) override { delete attr; }

  private:
    static SYSKIND PointerSysKind() { return sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32; }

    const LibraryData& library_;
};

}  // namespace

int32_t TypeIndex(const LibraryData& library, const TypeData& type) {
    // TypeAt's nullptr ends the loop, so a null entry in either list would hide the types after
    // it. Types are compared by address: a copy with the same GUID gives -1.
    for (size_t i = 0; TypeAt(library, i) != nullptr; ++i) {
        if (TypeAt(library, i) == &type) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

const TypeData* TypeAt(const LibraryData& library, size_t index) {
    if (index < library.types.size()) {
        return library.types[index];
    }
    // The index is at least types.size() here, so the subtraction cannot wrap. With three own and
    // two imported types, index 4 becomes 1 and gives the second imported type, while index 5
    // becomes 2 and gives nullptr.
    index -= library.types.size();
    return index < library.imported.size() ? library.imported[index] : nullptr;
}

// Nothing is allocated when out is null, so no BSTR is left without an owner. A null text gives a
// null BSTR.
void GiveName(const char* text, BSTR* out) {
    if (out != nullptr) {
        *out = text != nullptr ? Utf8ToBstr(text) : nullptr;
    }
}

HRESULT GetTypeLibrary(const LibraryData& library, ITypeLib** out) {
    return HandOut(MakeObject<TypeLibrary>(library), IID_ITypeLib, reinterpret_cast<void**>(out));
}

}  // namespace revovu::com
