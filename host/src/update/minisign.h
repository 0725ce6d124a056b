// Release signatures: a file is installed only when the signature made with the release key
// verifies against the public key built into the program.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace plicora::host {

// Verifies `file` against `signatureBase64`, the Base64 of a whole minisign signature file, with
// `publicKeyBase64`, the Base64 of a whole minisign public-key file. Both signature algorithms
// are accepted: "Ed" signs the file itself, "ED" its BLAKE2b-512 hash. The trusted comment is
// covered by the global signature and checked too. Throws UpdateError naming the failure.
void verifyMinisignSignature(std::span<const std::uint8_t> file, std::string_view signatureBase64,
                             std::string_view publicKeyBase64);

}  // namespace plicora::host
