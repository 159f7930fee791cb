#pragma once
// Encryption of whole byte arrays in memory (downloaded content, content documents, content
// bundles: AES-128-CBC with ISO 10126 padding), and encrypted copies of files.
//
// Every stored format that uses the byte operations takes one 16-byte key as both key and
// initialisation vector; files written by the app depend on it. Nothing here throws, logs or
// copies key bytes into a text: every operation answers an ErrorCodeEnum.

#include "core/EncryptionKey.h"
#include "core/VEnum.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class EncryptionDecryption {
public:
    EncryptionDecryption() = delete;

    using Bytes = std::vector<uint8_t>;

    enum class ErrorCodeEnum {
        None = 0,                   // success
        InvalidKey = 1,             // the key or the vector is missing
        IVLengthNotSupported = 2,   // (file operations) the vector has the wrong length
        KeyLengthNotSupported = 3,  // the key (byte operations: key or vector) has the wrong length
        FileDoesNotExist = 4,       // (file operations) the source file does not exist
        InvalidFileName = 5,        // (file operations) the file name is blank
        UnableToWriteFile = 6,      // (file operations) reading the source or writing the copy failed
        UnableToEncryptBytes = 7,   // EncryptBytes failed inside the cipher
        UnableToDecryptBytes = 8,   // DecryptBytes failed inside the cipher (wrong key, damage, padding)
    };

    enum class KeySize { Bits64 = 0, Bits128 = 1, Bits192 = 2, Bits256 = 3 };
    // Declared for completeness; no operation takes it.
    enum class Algoritm { AES = 0, DES = 1, TripleDES = 2 };

    static constexpr std::string_view EncryptedFileNameExtension = ".enc";

    // ---- bytes in memory ------------------------------------------------------------------
    // AES-128-CBC with ISO 10126 padding. Key and vector must hold 16 bytes each (missing:
    // InvalidKey; any other length: KeyLengthNotSupported). The output is none unless the
    // result is None. Two encryptions of the same bytes may differ in their last block (the pad
    // bytes are random); both decrypt alike.
    static ErrorCodeEnum EncryptBytes(std::span<const uint8_t> decryptedBytes,
                                      const EncryptionKey* encryptionKey,
                                      const EncryptionKey* initializationVector,
                                      std::optional<Bytes>& encryptedBytes);
    // A wrong key gives UnableToDecryptBytes or wrong bytes (there is no integrity check), never
    // an exception.
    static ErrorCodeEnum DecryptBytes(std::span<const uint8_t> encryptedBytes,
                                      const EncryptionKey* encryptionKey,
                                      const EncryptionKey* initializationVector,
                                      std::optional<Bytes>& decryptedBytes);

    // ---- encrypted copies of files --------------------------------------------------------
    // Each writes an encrypted copy of fullFileName to fullFileName + ".enc" (replaced as a
    // whole), after its own checks (see the .cpp). With deleteFileBeforeWriting the source is
    // deleted, but only once the copy is completely on disk. Sources above 64 MiB are refused
    // (UnableToWriteFile).
    // AES-CBC with ISO 10126 padding: 16-, 24- or 32-byte key matching keySize, 16-byte vector.
    static ErrorCodeEnum EncryptAESFile(KeySize keySize, const EncryptionKey* encryptionKey,
                                        const EncryptionKey* initializationVector,
                                        const std::string& fullFileName, bool deleteFileBeforeWriting);
    // DES-CBC with PKCS #7: Bits64 with an 8-byte key, 8-byte vector.
    static ErrorCodeEnum EncryptDESFile(KeySize keySize, const EncryptionKey* encryptionKey,
                                        const EncryptionKey* initializationVector,
                                        const std::string& fullFileName, bool deleteFileBeforeWriting);
    // Triple DES CBC with PKCS #7: Bits128 with a 16-byte (two-key) or Bits192 with a 24-byte
    // (three-key) key. The vector must hold 16 bytes; the cipher's block is 8, so its first 8
    // bytes are the vector used.
    static ErrorCodeEnum EncryptTripleDESFile(KeySize keySize, const EncryptionKey* encryptionKey,
                                              const EncryptionKey* initializationVector,
                                              const std::string& fullFileName, bool deleteFileBeforeWriting);
};

template <>
struct EnumNames<EncryptionDecryption::ErrorCodeEnum> {
    using E = EncryptionDecryption::ErrorCodeEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::None, "None"},
        {E::InvalidKey, "InvalidKey"},
        {E::IVLengthNotSupported, "IVLengthNotSupported"},
        {E::KeyLengthNotSupported, "KeyLengthNotSupported"},
        {E::FileDoesNotExist, "FileDoesNotExist"},
        {E::InvalidFileName, "InvalidFileName"},
        {E::UnableToWriteFile, "UnableToWriteFile"},
        {E::UnableToEncryptBytes, "UnableToEncryptBytes"},
        {E::UnableToDecryptBytes, "UnableToDecryptBytes"},
    };
};

}  // namespace kelv
