/*
 * Renders a COM type library as IDL-like text. TypeLibraryText writes the library's header and
 * passes each type description in index order to Type, which writes a coclass, a dual interface or
 * a dispinterface and calls Function for the methods. All of it goes to one stream, so the order
 * of calls is the order of the text. Descriptors and interfaces are released by the function that
 * obtained them, while strings are freed by Text as they are converted. What cannot be read is
 * left out or shown as "?", without stopping the rest.
 */
#include "com_typelib_text.h"

#include <sstream>
#include <vector>

#include "control/com/bstr_text.h"
#include "control/com/guid_text.h"

namespace revovu::cli {
namespace {

using namespace revovu::com;

// Takes the BSTR and frees it.
std::string Text(BSTR text) {
    // The copy must be made before the free, and the caller must not use the BSTR afterwards. A
    // text that cannot be converted becomes "?".
    std::string utf8 = BstrToUtf8(text).value_or("?");
    SysFreeString(text);
    return utf8;
}

// Strips the first and last character, the braces, since IDL writes a uuid without them.
std::string Uuid(const GUID& guid) {
    const std::string braced = GuidText(guid);
    return braced.substr(1, braced.size() - 2);
}

// The attribute lines of an item: uuid, version, helpstring and the flags given.
void Attributes(std::ostream& out, const std::string& indent,
                const std::vector<std::string>& items) {
    out << indent << "[\n";
    for (size_t i = 0; i < items.size(); ++i) {
        // Commas stand between items only: three items get two commas.
        out << indent << "  " << items[i] << (i + 1 < items.size() ? ",\n" : "\n");
    }
    out << indent << "]\n";
}

// Follows pointers by recursion, one "*" per level: a pointer to a pointer to VT_I4 gives
// "long**". Types without a case of their own are shown as VARIANT.
std::string TypeName(const TYPEDESC& type) {
    switch (type.vt) {
        case VT_I4:
            return "long";
        case VT_BSTR:
            return "BSTR";
        case VT_DATE:
            return "DATE";
        case VT_HRESULT:
            return "HRESULT";
        case VT_VOID:
            return "void";
        case VT_PTR:
            return type.lptdesc != nullptr ? TypeName(*type.lptdesc) + "*" : "void*";
        default:
            return "VARIANT";
    }
}

// Several flags are joined in a fixed order, so out with retval gives "[out, retval]"; a parameter
// without any of the three gives "[]".
std::string ParamFlags(USHORT flags) {
    std::vector<std::string> words;
    if (flags & PARAMFLAG_FIN) {
        words.push_back("in");
    }
    if (flags & PARAMFLAG_FOUT) {
        words.push_back("out");
    }
    if (flags & PARAMFLAG_FRETVAL) {
        words.push_back("retval");
    }
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : ", ") + word;
    }
    return "[" + text + "]";
}

// Returns the name and, if asked, the help text. On failure help is left untouched, so callers
// pass in an empty string.
std::string Documentation(ITypeInfo& info, MEMBERID id, std::string* help = nullptr) {
    BSTR name = nullptr;
    BSTR doc = nullptr;
    if (FAILED(info.GetDocumentation(id, &name, &doc, nullptr, nullptr))) {
        return "?";
    }
    const std::string docText = doc != nullptr ? Text(doc) : "";
    if (help != nullptr) {
        *help = docText;
    }
    return Text(name);
}

void Function(std::ostream& out, ITypeInfo& info, UINT index, bool dispatchOnly) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info.GetFuncDesc(index, &desc))) {
        return;
    }
    // GetNames puts the method's own name first and the parameters after it, so a method with 2
    // parameters needs 3 places.
    std::vector<BSTR> names(static_cast<size_t>(desc->cParams) + 1, nullptr);
    UINT count = 0;
    // The result is not tested: count stays 0 if the call fails, and the names below are then
    // written as "?".
    info.GetNames(desc->memid, names.data(), static_cast<UINT>(names.size()), &count);
    std::string help;
    Documentation(info, desc->memid, &help);
    out << "        [id(" << desc->memid << ")";
    if (!help.empty()) {
        out << ", helpstring(\"" << help << "\")";
    }
    out << "] " << (dispatchOnly ? "void" : TypeName(desc->elemdescFunc.tdesc)) << " "
        << (count > 0 ? Text(names[0]) : "?") << "(";
    for (int16_t i = 0; i < desc->cParams; ++i) {
        const ELEMDESC& param = desc->lprgelemdescParam[i];
        // Parameter 0 has its name at place 1, behind the method's name. Places from count on were
        // not filled and are not read.
        const UINT place = static_cast<UINT>(i) + 1;
        out << (i > 0 ? ", " : "") << ParamFlags(param.paramdesc.wParamFlags) << " "
            << TypeName(param.tdesc) << " " << (place < count ? Text(names[place]) : "?");
    }
    out << ");\n";
    info.ReleaseFuncDesc(desc);
}

std::string ImplementedName(ITypeInfo& info, UINT index) {
    HREFTYPE ref = 0;
    ITypeInfo* implemented = nullptr;
    // An implemented type is reached in two steps, from index to reference handle to type
    // description. The second call runs only if the first succeeded, as it needs the handle.
    if (FAILED(info.GetRefTypeOfImplType(index, &ref)) ||
        FAILED(info.GetRefTypeInfo(ref, &implemented))) {
        return "?";
    }
    const std::string name = Documentation(*implemented, MEMBERID_NIL);
    implemented->Release();
    return name;
}

std::vector<std::string> TypeAttributes(ITypeInfo& info, const TYPEATTR& attr) {
    std::string help;
    Documentation(info, MEMBERID_NIL, &help);
    std::vector<std::string> items{"uuid(" + Uuid(attr.guid) + ")"};
    if (!help.empty()) {
        items.push_back("helpstring(\"" + help + "\")");
    }
    if (attr.wTypeFlags & TYPEFLAG_FDUAL) {
        items.push_back("dual");
    }
    if (attr.wTypeFlags & TYPEFLAG_FOLEAUTOMATION) {
        items.push_back("oleautomation");
    }
    return items;
}

// The kind decides the form: coclass first, then the dual flag, and anything else is written as a
// dispinterface. attr belongs to info and stays valid only until ReleaseTypeAttr at the end.
void Type(std::ostream& out, ITypeInfo& info) {
    TYPEATTR* attr = nullptr;
    if (FAILED(info.GetTypeAttr(&attr))) {
        return;
    }
    Attributes(out, "    ", TypeAttributes(info, *attr));
    const std::string name = Documentation(info, MEMBERID_NIL);
    if (attr->typekind == TKIND_COCLASS) {
        out << "    coclass " << name << "\n    {\n";
        for (UINT i = 0; i < attr->cImplTypes; ++i) {
            // Starts at 0, so if the flags cannot be read the entry appears as a plain interface
            // without marks.
            int32_t flags = 0;
            info.GetImplTypeFlags(i, &flags);
            // With both flags set the line begins "[default, source] dispinterface"; source
            // entries are the event interfaces the class calls out on.
            std::string marks = (flags & IMPLTYPEFLAG_FDEFAULT) ? "default" : "";
            if (flags & IMPLTYPEFLAG_FSOURCE) {
                marks += marks.empty() ? "source" : ", source";
            }
            const bool source = (flags & IMPLTYPEFLAG_FSOURCE) != 0;
            out << "        " << (marks.empty() ? "" : "[" + marks + "] ")
                << (source ? "dispinterface " : "interface ") << ImplementedName(info, i) << ";\n";
        }
    } else if (attr->wTypeFlags & TYPEFLAG_FDUAL) {
        out << "    interface " << name;
        // The first implemented type is the base interface, written after the colon.
        if (attr->cImplTypes > 0) {
            out << " : " << ImplementedName(info, 0);
        }
        out << "\n    {\n";
        for (UINT i = 0; i < attr->cFuncs; ++i) {
            Function(out, info, i, false);
        }
    } else {
        out << "    dispinterface " << name << "\n    {\n        properties:\n        methods:\n";
        for (UINT i = 0; i < attr->cFuncs; ++i) {
            Function(out, info, i, true);
        }
    }
    out << "    };\n";
    info.ReleaseTypeAttr(attr);
}

}  // namespace

// Gives an empty string if the library's attributes cannot be read; a single type that cannot be
// loaded is skipped.
std::string TypeLibraryText(ITypeLib& library) {
    std::ostringstream out;
    TLIBATTR* attr = nullptr;
    if (FAILED(library.GetLibAttr(&attr))) {
        return {};
    }
    BSTR name = nullptr;
    BSTR help = nullptr;
    // Index -1 asks for the documentation of the library itself rather than of one of its types.
    library.GetDocumentation(-1, &name, &help, nullptr, nullptr);
    Attributes(out, "",
               {"uuid(" + Uuid(attr->guid) + ")",
                "version(" + std::to_string(attr->wMajorVerNum) + "." +
                    std::to_string(attr->wMinorVerNum) + ")",
                "lcid(" + std::to_string(attr->lcid) + ")", "helpstring(\"" + Text(help) + "\")"});
    // Released only after the uuid, version and lcid have been copied into strings above.
    library.ReleaseTLibAttr(attr);
    out << "library " << Text(name) << "\n{\n    importlib(\"stdole2.tlb\");\n";
    for (UINT i = 0; i < library.GetTypeInfoCount(); ++i) {
        ITypeInfo* info = nullptr;
        if (SUCCEEDED(library.GetTypeInfo(i, &info))) {
            out << "\n";
            Type(out, *info);
            info->Release();
        }
    }
    out << "};\n";
    return out.str();
}

}  // namespace revovu::cli
