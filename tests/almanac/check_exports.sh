#!/bin/sh
# Link checks of the almanac library:
#  - it exports exactly the functions its header declares with ZODREL_API,
#    no more and no fewer;
#  - an executable linking it lists libswe before libm (Debian's libswe does
#    not declare its need of libm; loaded after libm it dies resolving sincos).
# Usage: check_exports.sh <libzodrel.so> <zodrel.h> <executable linking it>
set -eu
lib=$1
header=$2
exe=$3
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Declarations may span lines: the name is the word before the first "("
# after ZODREL_API. The macro's own definition lines start with "#".
grep -v '^[[:space:]]*#' "$header" | tr '\n' ' ' |
  grep -o 'ZODREL_API[^(;]*(' | sed 's/[[:space:]]*($//; s/.*[^A-Za-z0-9_]//' |
  sort -u >"$tmp/declared"
nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sort -u >"$tmp/exported"

declared=$(wc -l <"$tmp/declared")
if [ "$declared" -eq 0 ]; then
  echo "no ZODREL_API declarations read from $header"; status=1
fi
missing=$(comm -23 "$tmp/declared" "$tmp/exported")
extra=$(comm -13 "$tmp/declared" "$tmp/exported")
if [ -n "$missing" ]; then
  echo "declared in $header but not exported:"; printf '%s\n' "$missing"; status=1
fi
if [ -n "$extra" ]; then
  echo "exported but not declared in $header:"; printf '%s\n' "$extra"; status=1
fi

needed=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
swe=$(printf '%s\n' "$needed" | grep -n '^libswe\.so' | cut -d: -f1 | head -n1)
m=$(printf '%s\n' "$needed" | grep -n '^libm\.so' | cut -d: -f1 | head -n1)
if [ -z "$swe" ]; then
  echo "$exe does not list libswe"; status=1
elif [ -n "$m" ] && [ "$swe" -gt "$m" ]; then
  echo "$exe lists libm before libswe:"; printf '%s\n' "$needed"; status=1
fi
[ $status -eq 0 ] && echo "exports: the $declared ZODREL_API functions of the header exactly; libswe precedes libm in $exe"
exit $status
