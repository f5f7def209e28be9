#!/usr/bin/env bash
# The README's pictures are made again from the programs as they are now
# (scripts/pictures.sh, into a scratch directory) and each must be a whole
# PNG of the VGA screen: 720 x 400, every chunk's CRC right, the pixel data
# inflating to the full picture, and more than one colour in it. The
# pictures in docs/ must be there and be PNGs too.
# Usage: pictures.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$source_dir/scripts/pictures.sh" "$build" "$out" || fail "scripts/pictures.sh failed"

check_png() {  # FILE
  python3 - "$1" <<'PY' || fail "$1 is not a whole 720 x 400 PNG"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "signature"
at, chunks, idat = 8, [], b""
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
    assert zlib.crc32(kind + body) == crc, f"CRC of {kind}"
    chunks.append(kind)
    if kind == b"IDAT":
        idat += body
    at += 12 + length
assert chunks[0] == b"IHDR" and chunks[-1] == b"IEND", chunks
width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
assert (width, height) == (720, 400), (width, height)
row_bytes = (width * depth * {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour] + 7) // 8
pixels = zlib.decompress(idat)
assert len(pixels) == height * (1 + row_bytes), len(pixels)
rows = {pixels[r * (1 + row_bytes) + 1:(r + 1) * (1 + row_bytes)] for r in range(height)}
assert len(rows) > 1, "a picture of one colour"
PY
}

for name in title question rankings fw_util; do
  check_png "$out/$name.png"
  [ -f "$source_dir/docs/$name.png" ] || fail "docs/$name.png is missing"
  check_png "$source_dir/docs/$name.png"
done
echo "PASS: the README's pictures made from the programs' screens"
