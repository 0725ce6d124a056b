/*
 * Checks a file against a minisign signature and public key with libsodium. Both inputs arrive as
 * Base64 of a whole text file, so each is decoded twice: once into text, then line by line into
 * fixed-size binary fields copied into PublicKey and Signature. verifyMinisignSignature runs the
 * steps in order: library start, decoding, key id comparison, then two Ed25519 checks. No result
 * is returned: a normal return means both checks held, and each failure found leaves as an
 * UpdateError.
 */
#include "update/minisign.h"

#include <glib.h>
#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "update/update_error.h"

namespace plicora::host {
namespace {

// The id follows two algorithm bytes in both binary lines, so a key line decodes to 2 + 8 + 32 =
// 42 bytes and a signature line to 2 + 8 + 64 = 74.
constexpr std::size_t kKeyIdSize = 8;
constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";

using KeyId = std::array<std::uint8_t, kKeyIdSize>;

struct PublicKey {
  KeyId keyId{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key{};
};

// globalSignature is made over the bytes of fileSignature followed by trustedComment, which ties
// the comment to this one file signature.
struct Signature {
  bool signsHash = false;
  KeyId keyId{};
  std::array<std::uint8_t, crypto_sign_BYTES> fileSignature{};
  // Held without its "trusted comment: " prefix, because the prefix is not part of the globally
  // signed bytes.
  std::string trustedComment;
  std::array<std::uint8_t, crypto_sign_BYTES> globalSignature{};
};

UpdateError invalidEncoding() {
  return UpdateError("Invalid encoding in minisign data");
}

// Four characters give at most three bytes, and the extra 3 covers the remainder of the division:
// 10 characters reserve 2 * 3 + 3 = 9. No characters are ignored, so a line break inside the text
// stops decoding. Because `end` is passed, libsodium reports success even when it stops early;
// comparing `end` with the end of the text is what refuses trailing characters.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

// Blank text returns early, so the second search is sure to find a character. For "  ab\r" the
// first is at 2 and the last at 3, giving length 2.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The manifest and the build carry each minisign file as Base64 of its whole text.
std::optional<std::string> decodeFileText(std::string_view base64) {
  std::optional<std::vector<std::uint8_t>> bytes = decodeBase64(trimmed(base64));
  if (!bytes) {
    return std::nullopt;
  }
  std::string text(bytes->begin(), bytes->end());
  // With an explicit length GLib also refuses a zero byte inside the text, not just malformed
  // UTF-8.
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    return std::nullopt;
  }
  return text;
}

// The lines of a minisign file, blanks around each removed.
std::vector<std::string_view> fileLines(std::string_view text) {
  // The views point into `text`, so its owner must outlive them. Blank lines stay as empty
  // entries, which keeps later lines at their expected index; a final newline adds no entry.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(trimmed(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// The exact size check is what lets the callers index and copy at fixed offsets without further
// bounds checks.
std::vector<std::uint8_t> decodeLine(std::string_view line, std::size_t expectedSize) {
  std::optional<std::vector<std::uint8_t>> bytes = decodeBase64(line);
  if (!bytes || bytes->size() != expectedSize) {
    throw invalidEncoding();
  }
  return *bytes;
}

// Key line: the algorithm "Ed", the key id, the Ed25519 public key.
PublicKey readPublicKey(std::string_view text) {
  std::vector<std::string_view> lines = fileLines(text);
  if (lines.size() < 2) {
    throw invalidEncoding();
  }
  std::vector<std::uint8_t> bytes =
      decodeLine(lines[1], 2 + kKeyIdSize + crypto_sign_PUBLICKEYBYTES);
  if (bytes[0] != 'E' || bytes[1] != 'd') {
    throw UpdateError("Unexpected signature algorithm");
  }
  PublicKey key;
  std::memcpy(key.keyId.data(), &bytes[2], kKeyIdSize);
  std::memcpy(key.key.data(), &bytes[2 + kKeyIdSize], key.key.size());
  return key;
}

// Lines: an untrusted comment; the algorithm, key id and signature; the trusted comment; the
// global signature over the signature and the trusted comment.
Signature readSignature(std::string_view text) {
  std::vector<std::string_view> lines = fileLines(text);
  if (lines.size() < 4) {
    throw invalidEncoding();
  }
  std::vector<std::uint8_t> bytes = decodeLine(lines[1], 2 + kKeyIdSize + crypto_sign_BYTES);
  Signature signature;
  // The second letter selects what was signed: 'd' the file's bytes, 'D' their hash.
  // verifyMinisignSignature acts on it through signsHash.
  if (bytes[0] != 'E' || (bytes[1] != 'd' && bytes[1] != 'D')) {
    throw UpdateError("This signature algorithm is not supported by this implementation");
  }
  signature.signsHash = bytes[1] == 'D';
  std::memcpy(signature.keyId.data(), &bytes[2], kKeyIdSize);
  std::memcpy(signature.fileSignature.data(), &bytes[2 + kKeyIdSize], crypto_sign_BYTES);
  if (!lines[2].starts_with(kTrustedCommentPrefix)) {
    throw invalidEncoding();
  }
  signature.trustedComment = lines[2].substr(kTrustedCommentPrefix.size());
  std::vector<std::uint8_t> global = decodeLine(lines[3], crypto_sign_BYTES);
  std::memcpy(signature.globalSignature.data(), global.data(), crypto_sign_BYTES);
  return signature;
}

// libsodium takes no length for the signature and reads crypto_sign_BYTES from the pointer, so
// `signature` must hold at least that many.
bool ed25519Verifies(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
                     const PublicKey& key) {
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                     key.key.data()) == 0;
}

// The maximum output size is 64 bytes, which is the 512-bit form; the null key of length 0 makes
// it a plain, unkeyed hash.
std::array<std::uint8_t, crypto_generichash_BYTES_MAX> blake2b512(
    std::span<const std::uint8_t> file) {
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), file.data(), file.size(), nullptr, 0);
  return hash;
}

}  // namespace

void verifyMinisignSignature(std::span<const std::uint8_t> file, std::string_view signatureBase64,
                             std::string_view publicKeyBase64) {
  // A repeated call returns 1 rather than 0, so just a negative result means failure.
  if (sodium_init() < 0) {
    throw UpdateError("The signature cannot be checked: the cryptography library failed to start");
  }
  std::optional<std::string> keyText = decodeFileText(publicKeyBase64);
  if (!keyText) {
    throw UpdateError(
        "The update public key is not valid Base64 text; it must be the content of the public "
        "key file");
  }
  std::optional<std::string> signatureText = decodeFileText(signatureBase64);
  if (!signatureText) {
    throw UpdateError(
        "The signature is not valid Base64 text; it must be the content of the release's "
        "signature file");
  }
  PublicKey key = readPublicKey(*keyText);
  Signature signature = readSignature(*signatureText);
  // The id is a label that neither signature covers. Comparing it gives a clearer message for a
  // wrong key; the Ed25519 checks below still decide.
  if (signature.keyId != key.keyId) {
    throw UpdateError("The signature was created with a different key than the one provided");
  }
  // Declared outside the branch because signedBytes may refer to it until the check below has run.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  std::span<const std::uint8_t> signedBytes = file;
  if (signature.signsHash) {
    hash = blake2b512(file);
    signedBytes = hash;
  }
  // The order must match the signer's: the 64 raw signature bytes, then the comment with no
  // separator. A 20-byte comment gives an 84-byte message.
  std::vector<std::uint8_t> globallySigned(signature.fileSignature.begin(),
                                           signature.fileSignature.end());
  globallySigned.insert(globallySigned.end(), signature.trustedComment.begin(),
                        signature.trustedComment.end());
  // Both must hold: the first covers the file, the second the comment. One shared message does not
  // tell which failed.
  if (!ed25519Verifies(signature.fileSignature, signedBytes, key) ||
      !ed25519Verifies(signature.globalSignature, globallySigned, key)) {
    throw UpdateError("The signature verification failed");
  }
}

}  // namespace plicora::host
