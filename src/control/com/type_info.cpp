// ITypeInfo over one type held as data.
#include <array>

#include "control/com/com_object.h"
#include "control/com/data_dispatch.h"
#include "control/com/type_library.h"

namespace revovu::com {
namespace {

// The capacity of the arrays in FunctionBlock. GetFuncDesc answers E_FAIL for a function with more
// parameters, so raise this before adding such a function to the data.
constexpr size_t kMostParams = 16;

// A FUNCDESC with the descriptions it points to, freed as one by ReleaseFuncDesc.
struct FunctionBlock {
    // Must stay the first member: callers get its address, and ReleaseFuncDesc casts that address
    // back to the whole block.
    FUNCDESC desc;
    std::array<ELEMDESC, kMostParams> params;
    // pointees[i] belongs to params[i], which points at it when the parameter is by reference.
    // Both arrays lie inside the block, so those pointers hold until the block is freed.
    std::array<TYPEDESC, kMostParams> pointees;
};

// Drops the by-reference part, which IsReference reports separately: Long and LongRef both give
// VT_I4. The default covers Bstr and BstrRef, and would also take in a new ParamType that has no
// case of its own.
VARTYPE ValueType(ParamType type) {
    switch (type) {
        case ParamType::Long:
        case ParamType::LongRef:
            return VT_I4;
        case ParamType::Date:
            return VT_DATE;
        default:
            return VT_BSTR;
    }
}

bool IsReference(ParamType type) {
    return type == ParamType::LongRef || type == ParamType::BstrRef;
}

// A by-value type goes straight into elem, while a reference becomes VT_PTR leading to pointee.
// LongRef, for example, gives VT_PTR whose lptdesc has VT_I4. As elem may keep the address of
// pointee, pointee must live as long as elem does.
void Describe(const ParamData& param, ELEMDESC& elem, TYPEDESC& pointee) {
    elem = ELEMDESC{};
    pointee = TYPEDESC{};
    pointee.vt = ValueType(param.type);
    if (IsReference(param.type)) {
        elem.tdesc.vt = VT_PTR;
        elem.tdesc.lptdesc = &pointee;
    } else {
        elem.tdesc.vt = pointee.vt;
    }
    elem.paramdesc.wParamFlags = param.flags;
}

// Answers come from type_, while library_ supplies the locale, the version and the numbering of
// referenced types. Both are references to data kept elsewhere, so that data must outlive the
// object.
class TypeInfo final : public ComObject<TypeInfo, ITypeInfo> {
  public:
    TypeInfo(const LibraryData& library, const TypeData& type) : library_(library), type_(type) {}

    HRESULT QueryInterface(REFIID riid, void** out) override {
        static constexpr InterfaceEntry<TypeInfo> kTable[] = {
            {&IID_ITypeInfo, As<TypeInfo, ITypeInfo>}};
        return AnswerFromTable<TypeInfo>(*this, kTable, riid, out);
    }

    HRESULT GetTypeAttr(TYPEATTR** out) override {
        if (out == nullptr) {
            return E_INVALIDARG;
        }
        *out = new (std::nothrow) TYPEATTR{};
        if (*out == nullptr) {
            return E_OUTOFMEMORY;
        }
        // The structure was zeroed when made, so the fields not set below, such as the count of
        // variables, read as 0. The caller gives it back through ReleaseTypeAttr.
        TYPEATTR& attr = **out;
        attr.guid = type_.guid;
        attr.lcid = library_.lcid;
        attr.memidConstructor = MEMBERID_NIL;
        attr.memidDestructor = MEMBERID_NIL;
        attr.typekind = type_.kind;
        attr.cFuncs = static_cast<WORD>(type_.functions.size());
        attr.cImplTypes = static_cast<WORD>(type_.implemented.size());
        // IUnknown and IDispatch come before the functions of a dispatch interface's table.
        attr.cbSizeVft = type_.kind == TKIND_DISPATCH ? 7 * sizeof(void*) : 0;
        attr.cbAlignment = alignof(void*);
        attr.wTypeFlags = type_.flags;
        attr.wMajorVerNum = library_.majorVersion;
        attr.wMinorVerNum = library_.minorVersion;
        return S_OK;
    }

    HRESULT GetTypeComp(ITypeComp** comp) override {
        if (comp != nullptr) {
            *comp = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT GetFuncDesc(UINT index, FUNCDESC** out) override {
        if (out == nullptr) {
            return E_INVALIDARG;
        }
        *out = nullptr;
        if (index >= type_.functions.size()) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        const FunctionData& function = type_.functions[index];
        // The block's arrays have a fixed size, so this check has to come before the loop that
        // fills them.
        if (function.params.size() > kMostParams) {
            return E_FAIL;
        }
        auto* block = new (std::nothrow) FunctionBlock{};
        if (block == nullptr) {
            return E_OUTOFMEMORY;
        }
        for (size_t i = 0; i < function.params.size(); ++i) {
            Describe(function.params[i], block->params[i], block->pointees[i]);
        }
        FUNCDESC& desc = block->desc;
        desc.memid = function.id;
        // Points into the same block, so the parameter descriptions end with the FUNCDESC and must
        // not be freed on their own.
        desc.lprgelemdescParam = function.params.empty() ? nullptr : block->params.data();
        desc.funckind = FUNC_DISPATCH;
        desc.invkind = INVOKE_FUNC;
        desc.callconv = CC_STDCALL;
        // Counts an [out, retval] parameter too, unlike PassedParamCount.
        desc.cParams = static_cast<int16_t>(function.params.size());
        // Seven slots come first, three of IUnknown and four of IDispatch. With 8-byte pointers,
        // the function at index 2 is at (7 + 2) * 8 = 72.
        desc.oVft = static_cast<int16_t>((7 + index) * sizeof(void*));
        desc.elemdescFunc.tdesc.vt = type_.kind == TKIND_DISPATCH ? VT_HRESULT : VT_VOID;
        *out = &block->desc;
        return S_OK;
    }

    HRESULT GetVarDesc(UINT, VARDESC** desc) override {
        if (desc != nullptr) {
            *desc = nullptr;
        }
        // The type data describes functions and no variables, so no index can be found.
        return TYPE_E_ELEMENTNOTFOUND;
    }

    // Gives the function's name first and then its parameters' names in order, until maxNames is
    // reached. A function with three parameters and maxNames of 2 yields its own name and the
    // first parameter's, with count 2. Each name is a new BSTR for the caller to free.
    HRESULT GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override {
        if (names == nullptr || count == nullptr) {
            return E_INVALIDARG;
        }
        *count = 0;
        const FunctionData* function = FindFunction(type_, memid);
        if (function == nullptr) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        // With maxNames of 0 nothing is written to names and the call still succeeds, with a count
        // of 0.
        if (maxNames > 0) {
            GiveName(function->name, &names[(*count)++]);
        }
        for (const ParamData& param : function->params) {
            if (*count < maxNames) {
                GiveName(param.name, &names[(*count)++]);
            }
        }
        return S_OK;
    }

    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override {
        if (ref == nullptr) {
            return E_INVALIDARG;
        }
        if (index >= type_.implemented.size()) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        // The reference number is the type's place in the library's numbering, which
        // GetRefTypeInfo turns back into a type. The search goes by address, so an implemented
        // entry must point at the very TypeData object that the library lists.
        const int32_t found = TypeIndex(library_, *type_.implemented[index].type);
        if (found < 0) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *ref = static_cast<HREFTYPE>(found);
        return S_OK;
    }

    HRESULT GetImplTypeFlags(UINT index, int32_t* flags) override {
        if (flags == nullptr) {
            return E_INVALIDARG;
        }
        if (index >= type_.implemented.size()) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *flags = type_.implemented[index].flags;
        return S_OK;
    }

    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
        return IdsOfNames(type_, names, count, ids);
    }

    // A static_cast from void* adjusts nothing, so instance must already be the object's IDispatch
    // pointer or that of an interface derived from it. A pointer to another of the object's
    // interfaces would call through the wrong table.
    HRESULT Invoke(void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override {
        if (instance == nullptr) {
            return E_INVALIDARG;
        }
        // The instance is the object seen through this interface, which is dispatchable.
        return static_cast<IDispatch*>(instance)->Invoke(memid, IID_NULL, LOCALE_USER_DEFAULT,
                                                         flags, params, result, excep, argErr);
    }

    // MEMBERID_NIL asks about the type itself, other values about one of its functions. An unknown
    // member returns before anything is written, leaving the caller's outputs as they were. Each
    // output may be null when the caller does not want it.
    HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext,
                             BSTR* helpFile) override {
        const char* itemName = type_.name;
        const char* help = type_.help;
        if (memid != MEMBERID_NIL) {
            const FunctionData* function = FindFunction(type_, memid);
            if (function == nullptr) {
                return TYPE_E_ELEMENTNOTFOUND;
            }
            itemName = function->name;
            help = function->help;
        }
        GiveName(itemName, name);
        GiveName(help, doc);
        if (helpContext != nullptr) {
            *helpContext = 0;
        }
        if (helpFile != nullptr) {
            *helpFile = nullptr;
        }
        return S_OK;
    }

    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }

    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** out) override {
        if (out == nullptr) {
            return E_INVALIDARG;
        }
        *out = nullptr;
        // ref may name an own or an imported type. A number past both lists gives nullptr here and
        // so TYPE_E_ELEMENTNOTFOUND.
        const TypeData* type = TypeAt(library_, ref);
        if (type == nullptr) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        return GetTypeInfoOf(library_, *type, out);
    }

    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void** address) override {
        if (address != nullptr) {
            *address = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT CreateInstance(IUnknown*, REFIID, void** object) override {
        if (object != nullptr) {
            *object = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT GetMops(MEMBERID, BSTR* mops) override {
        if (mops != nullptr) {
            *mops = nullptr;
        }
        // Succeeds with a null BSTR, which in COM stands for an empty string, as the type data
        // holds no marshalling text.
        return S_OK;
    }

    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override {
        const int32_t place = TypeIndex(library_, type_);
        // Own types are numbered before imported ones, so a place at or past types.size() is an
        // imported type. With two own types and one imported, the imported one has place 2 and is
        // refused.
        if (place < 0 || static_cast<size_t>(place) >= library_.types.size()) {
            return E_NOTIMPL;  // an imported type belongs to a library this one only names
        }
        if (index != nullptr) {
            *index = static_cast<UINT>(place);
        }
        // A caller may ask for the index alone by passing a null lib.
        return lib != nullptr ? GetTypeLibrary(library_, lib) : S_OK;
    }

    void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }
    // One delete frees the FUNCDESC with its parameter and pointee arrays. The pointer must come
    // from GetFuncDesc, as no other FUNCDESC is the start of a FunctionBlock.
    void ReleaseFuncDesc(FUNCDESC* desc) override { delete reinterpret_cast<FunctionBlock*>(desc); }
    void ReleaseVarDesc(VARDESC*) override {}

  private:
    const LibraryData& library_;
    const TypeData& type_;
};

}  // namespace

HRESULT GetTypeInfoOf(const LibraryData& library, const TypeData& type, ITypeInfo** out) {
    return HandOut(MakeObject<TypeInfo>(library, type), IID_ITypeInfo,
                   reinterpret_cast<void**>(out));
}

}  // namespace revovu::com
