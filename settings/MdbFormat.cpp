/*
 * Implements RC4: the key schedule permutes a 256-byte state using the key repeated cyclically,
 * then a keystream is XORed into data in place, all index arithmetic wrapping at 256.
 */
#include "MdbFormat.h"

#include <utility>

namespace mdbformat {

void Rc4(const std::uint8_t *key, std::size_t keyLength, std::uint8_t *data, std::size_t length) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + s[i] + key[static_cast<std::size_t>(i) % keyLength]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t x = 0, y = 0;
    for (std::size_t n = 0; n < length; ++n) {
        x = static_cast<std::uint8_t>(x + 1);
        y = static_cast<std::uint8_t>(y + s[x]);
        std::swap(s[x], s[y]);
        data[n] ^= s[static_cast<std::uint8_t>(s[x] + s[y])];
    }
}

}  // namespace mdbformat
