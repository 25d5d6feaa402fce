#!/usr/bin/env bash
# The library exports the C interface, the COM server's entry points and the string and
# variant functions of its hosts, and nothing else.
set -euo pipefail
library=$1
exported=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBRVW]$/ {print $3}')
com='^Dll(RegisterServer|UnregisterServer|GetClassObject|CanUnloadNow)$|^Sys(AllocString|AllocStringLen|AllocStringByteLen|FreeString|StringLen|StringByteLen)$|^Variant(Init|Clear)$'
others=$(grep -vE "^(PV|PVI|PVX)[A-Z][A-Za-z]+\$|^_(init|fini|edata|end)\$|^__bss_start\$|$com" <<<"$exported" || true)
if [[ -n "$others" ]]; then
  echo "exported besides the C interface:"
  echo "$others"
  exit 1
fi
grep -qx PVSyncInit <<<"$exported"
grep -qx PVXProcessMessages <<<"$exported"
for entry in DllRegisterServer DllUnregisterServer DllGetClassObject DllCanUnloadNow; do
  grep -qx "$entry" <<<"$exported"
done
echo "$(wc -l <<<"$exported") symbols, all of the C interface and the COM server"
