/*
 * Passes the text straight to the platform's crypto routine for hashing.
 */
#include "core/ObfuscationTools.h"

#include "platform/crypto/Crypto.h"

namespace kelv {

std::string ObfuscationTools::MD5Sum(std::string_view text) { return crypto::Md5Hex(text); }

}  // namespace kelv
