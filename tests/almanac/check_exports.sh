#!/bin/sh
# Link checks of the almanac library:
#  - it exports the Zodrel_ functions and nothing else;
#  - an executable linking it lists libswe before libm (Debian's libswe does
#    not declare its need of libm; loaded after libm it dies resolving sincos).
# Usage: check_exports.sh <libzodrel.so> <executable linking it>
set -eu
lib=$1
exe=$2
status=0

exports=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}')
count=$(printf '%s\n' "$exports" | grep -c '^Zodrel_' || true)
others=$(printf '%s\n' "$exports" | grep -v '^Zodrel_' || true)
if [ "$count" -lt 40 ]; then
  echo "expected the Zodrel_ exports, found $count"; status=1
fi
if [ -n "$others" ]; then
  echo "exported besides Zodrel_:"; printf '%s\n' "$others"; status=1
fi

needed=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
swe=$(printf '%s\n' "$needed" | grep -n '^libswe\.so' | cut -d: -f1 | head -n1)
m=$(printf '%s\n' "$needed" | grep -n '^libm\.so' | cut -d: -f1 | head -n1)
if [ -z "$swe" ]; then
  echo "$exe does not list libswe"; status=1
elif [ -n "$m" ] && [ "$swe" -gt "$m" ]; then
  echo "$exe lists libm before libswe:"; printf '%s\n' "$needed"; status=1
fi
[ $status -eq 0 ] && echo "exports: $count Zodrel_ functions only; libswe precedes libm in $exe"
exit $status
