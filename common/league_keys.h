// The league's signing keys: Ed25519 key pairs from libsodium, the secret
// key kept in a file only its owner may read, public keys written as one
// line of base64 for sysops to exchange, and the signatures on packets.
#pragma once

#include <string>
#include <string_view>

namespace common {

inline constexpr size_t kLeaguePublicKeyBytes = 32;
inline constexpr size_t kLeagueSecretKeyBytes = 64;
inline constexpr size_t kLeagueSignatureBytes = 64;

struct LeagueKeyPair {
  std::string publicKey;  // kLeaguePublicKeyBytes raw bytes
  std::string secretKey;  // kLeagueSecretKeyBytes raw bytes
};

// False when the library cannot start (no source of randomness).
bool LeagueCryptoReady();

// A new key pair written to `path` (mode 0600; an existing file is never
// replaced: EEXIST). Returns 0 or the errno of the failure.
int MakeLeagueKeyFile(std::string_view path, LeagueKeyPair& keys);
// The key pair of `path`. False with `problem` set when the file cannot be
// read, is not a key file, or may be read by others than its owner.
bool ReadLeagueKeyFile(std::string_view path, LeagueKeyPair& keys, std::string& problem);

// The public key as the line `fw_league key` prints, and back (false for
// anything that is not exactly one key).
std::string LeagueKeyText(std::string_view publicKey);
bool ParseLeagueKeyText(std::string_view text, std::string& publicKey);

// The detached signature of `message`, and its check.
std::string SignLeagueBytes(const LeagueKeyPair& keys, std::string_view message);
bool LeagueSignatureValid(std::string_view publicKey, std::string_view message, std::string_view signature);

// Base64 (the standard alphabet, padded) and back; false for bad text or
// when the bytes are not `expectedBytes` long.
std::string ToBase64(std::string_view bytes);
bool FromBase64(std::string_view text, size_t expectedBytes, std::string& bytes);

// `bytes` random bytes as lower-case hex digits, for file names.
std::string RandomHexName(size_t bytes);

}  // namespace common
