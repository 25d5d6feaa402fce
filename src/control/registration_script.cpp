/*
 * Keeps the control's registry entries as one text that is read twice: registration parses it to
 * write the entries, and unregistration parses it again to take them away.
 */
#include "control/registration_script.h"

namespace revovu::control {

// NoRemove keeps CLSID and APPID, branches shared with other classes, from being deleted at
// unregistration; only the control's own keys below them go. ForceRemove clears an existing key
// before it is written anew.
const char* const kRegistrationScript = R"(
HKCR
{
    PVIClt.PVIClt.1 = s 'Parvela GSM/PCS'
    {
        CLSID = s '{6A1C4E27-9B3D-4F58-A2C6-1D7E3B90F441}'
        'Insertable'
    }
    PVIClt.PVIClt = s 'Parvela GSM/PCS'
    {
        CurVer = s 'PVIClt.PVIClt.1'
    }
    NoRemove CLSID
    {
        ForceRemove {6A1C4E27-9B3D-4F58-A2C6-1D7E3B90F441} = s 'Parvela GSM/PCS'
        {
            ProgID = s 'PVIClt.PVIClt.1'
            VersionIndependentProgID = s 'PVIClt.PVIClt'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ForceRemove 'Control'
            ForceRemove 'Insertable'
            ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 1'
            'MiscStatus' = s '0'
            {
                '1' = s '132497'
            }
            'TypeLib' = s '{8E52B1C3-07A4-4C9D-B6E1-52F0A8D3C7A2}'
            'Version' = s '1.0'
            ForceRemove 'Programmable'
            'verb'
            {
                '0' = s '&Properties, 0, 2'
            }
        }
    }
    NoRemove APPID
    {
        ForceRemove {8E52B1C4-07A4-4C9D-B6E1-52F0A8D3C7A2} = s 'Parvela GSM/PCS'
        {
            val DllSurrogate = s ''
        }
    }
}
)";

}  // namespace revovu::control
