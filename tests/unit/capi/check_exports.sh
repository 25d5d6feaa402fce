#!/usr/bin/env bash
# The library exports the C interface and nothing else.
set -euo pipefail
library=$1
exported=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBRVW]$/ {print $3}')
others=$(grep -vE '^(PV|PVI|PVX)[A-Z][A-Za-z]+$|^_(init|fini|edata|end)$|^__bss_start$' <<<"$exported" || true)
if [[ -n "$others" ]]; then
  echo "exported besides the C interface:"
  echo "$others"
  exit 1
fi
grep -qx PVSyncInit <<<"$exported"
grep -qx PVXProcessMessages <<<"$exported"
echo "$(wc -l <<<"$exported") symbols, all of the C interface"
