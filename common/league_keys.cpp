/*
 * Makes, stores and uses the league's Ed25519 keys through libsodium. Keys are written as base64,
 * and FromBase64 takes only text that decodes to an exact number of bytes, so the key readers get
 * their length check from it. A key file holds the secret key alone below a fixed header line; the
 * public key is taken out of it again at each read.
 */
#include "common/league_keys.h"

#include <sodium.h>

#include <cerrno>

#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"

namespace common {

namespace {

// The newline belongs to the header, so a file whose first line ends in CR LF does not match.
constexpr std::string_view kKeyFileHeader = "Frothwit league secret key 1\n";

}  // namespace

// sodium_init returns 1 when it has already run, so this may be called again and again.
bool LeagueCryptoReady() { return sodium_init() >= 0; }

std::string ToBase64(std::string_view bytes) {
  // The length counts a terminating NUL: 3 bytes give 5, of which 4 are text.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

bool FromBase64(std::string_view text, size_t expectedBytes, std::string& bytes) {
  // 32 bytes must come as 44 characters and 64 bytes as 88, so text of another length is refused
  // before decoding.
  if (text.size() != sodium_base64_ENCODED_LEN(expectedBytes, sodium_base64_VARIANT_ORIGINAL) - 1)
    return false;
  std::string decoded(expectedBytes, '\0');
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  if (length != expectedBytes || end != text.data() + text.size()) return false;
  bytes = decoded;
  return true;
}

int MakeLeagueKeyFile(std::string_view path, LeagueKeyPair& keys) {
  if (!LeagueCryptoReady()) return EIO;
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(publicKey, secretKey);
  LeagueKeyPair made{std::string(reinterpret_cast<char*>(publicKey), sizeof publicKey),
                     std::string(reinterpret_cast<char*>(secretKey), sizeof secretKey)};
  // A plain memset of memory about to go out of use may be left out by the compiler;
  // sodium_memzero is not.
  sodium_memzero(secretKey, sizeof secretKey);
  std::string text = std::string(kKeyFileHeader) + ToBase64(made.secretKey) + "\n";
  int err = platform::WriteNewPrivateFile(path, text);
  sodium_memzero(text.data(), text.size());
  // The caller gets the pair only once it is on file.
  if (err == 0) keys = made;
  return err;
}

bool ReadLeagueKeyFile(std::string_view path, LeagueKeyPair& keys, std::string& problem) {
  unsigned mode = 0;
  if (int err = platform::FileModeOf(path, mode); err != 0) {
    problem = platform::SystemErrorText(err);
    return false;
  }
  // Tests the group's and others' permission bits before the contents are read: 0600 leaves 0 and
  // passes, 0640 leaves 040 and is refused.
  if ((mode & 077) != 0) {
    problem = "others than its owner may read or change it (chmod 600 it, or make a new key)";
    return false;
  }
  std::string text;
  if (int err = platform::ReadWholeFile(path, text); err != 0) {
    problem = platform::SystemErrorText(err);
    return false;
  }
  std::string secret;
  bool good =
      text.size() > kKeyFileHeader.size() && text.compare(0, kKeyFileHeader.size(), kKeyFileHeader) == 0;
  if (good) {
    std::string_view line = std::string_view(text).substr(kKeyFileHeader.size());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    good = FromBase64(line, kLeagueSecretKeyBytes, secret);
  }
  // Comes before the result is looked at, so the text is wiped on both ways out.
  sodium_memzero(text.data(), text.size());
  if (!good) {
    problem = "not a league key file";
    return false;
  }
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  // libsodium's 64-byte secret key carries the public key within it, so nothing else needs
  // storing.
  crypto_sign_ed25519_sk_to_pk(publicKey, reinterpret_cast<const unsigned char*>(secret.data()));
  keys.publicKey.assign(reinterpret_cast<char*>(publicKey), sizeof publicKey);
  keys.secretKey = secret;
  sodium_memzero(secret.data(), secret.size());
  return true;
}

std::string LeagueKeyText(std::string_view publicKey) { return "ed25519:" + ToBase64(publicKey); }

bool ParseLeagueKeyText(std::string_view text, std::string& publicKey) {
  constexpr std::string_view kPrefix = "ed25519:";
  if (text.substr(0, kPrefix.size()) != kPrefix) return false;
  return FromBase64(text.substr(kPrefix.size()), kLeaguePublicKeyBytes, publicKey);
}

std::string SignLeagueBytes(const LeagueKeyPair& keys, std::string_view message) {
  unsigned char signature[crypto_sign_BYTES];
  // The call takes no key length, so keys.secretKey must hold its full 64 bytes. The null pointer
  // declines the signature's length, which is fixed.
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), reinterpret_cast<const unsigned char*>(keys.secretKey.data()));
  return std::string(reinterpret_cast<char*>(signature), sizeof signature);
}

bool LeagueSignatureValid(std::string_view publicKey, std::string_view message, std::string_view signature) {
  // The check below reads fixed numbers of bytes through bare pointers, so both sizes must be
  // right first.
  if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

std::string RandomHexName(size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : raw) {
    // High half first: the byte A7 becomes "a7", and 16 bytes make 32 digits.
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace common
