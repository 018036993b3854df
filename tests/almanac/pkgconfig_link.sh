#!/bin/sh
# Builds a C program the way a user would, with the build tree's zodrel.pc,
# and runs it: it must list libswe ahead of libm and start.
#   pkgconfig_link.sh BUILD_DIR SOURCE EPHE_DIR [EXTRA_CFLAGS]
set -eu
build=$1 source=$2 ephe=$3 extra=${4:-}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags=$(PKG_CONFIG_PATH="$build" pkg-config --cflags --libs zodrel)
# --as-needed as Debian's toolchain may apply it: libswe must survive it.
cc -std=c11 -Wall -Wextra $extra -Wl,--as-needed "$source" $flags -lm -o "$out/user"
needed=$(readelf -d "$out/user" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
swe=$(printf '%s\n' "$needed" | grep -n '^libswe\.so' | cut -d: -f1 | head -n1)
m=$(printf '%s\n' "$needed" | grep -n '^libm\.so' | cut -d: -f1 | head -n1)
if [ -z "$swe" ] || [ -z "$m" ] || [ "$swe" -gt "$m" ]; then
  echo "libswe must precede libm:"; printf '%s\n' "$needed"; exit 1
fi
LD_LIBRARY_PATH="$build/almanac" "$out/user" "$ephe"
