// Feeds arbitrary bytes to the save/load reader. The first byte picks the mode (bit 0: read with
// a password); the rest is the file. Every value of a file that opens is read back by type, and a
// plain file that opens must encode again to the very same bytes.

#include <cstdlib>

#include "platform/storage/SaveFile.h"

using namespace kelv::storage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool withPassword = (data[0] & 1) != 0;
    const std::span<const uint8_t> file(data + 1, size - 1);

    SaveFileOptions options =
        withPassword ? SaveFileOptions::Encrypted("fuzz password 01") : SaveFileOptions::Plain();
    options.encrypt = false;  // take plain and encrypted files alike
    options.iterations = 1000;
    // Small caps keep each run quick; the checks are the same at any size.
    options.limits.maxIterations = 2000;
    options.limits.maxFileBytes = 1 << 20;

    SaveFileReader reader(options);
    if (reader.OpenBytes(file) != SaveFileResult::Ok) return 0;

    SaveFileWriter writer(SaveFileOptions::Plain());
    for (;;) {
        const SaveValueType type = reader.NextType();
        if (type == SaveValueType::None) break;
        bool ok = false;
        switch (type) {
            case SaveValueType::Int32: {
                int32_t v;
                ok = reader.ReadInt32(v);
                writer.WriteInt32(v);
                break;
            }
            case SaveValueType::Int64: {
                int64_t v;
                ok = reader.ReadInt64(v);
                writer.WriteInt64(v);
                break;
            }
            case SaveValueType::Float: {
                float v;
                ok = reader.ReadFloat(v);
                writer.WriteFloat(v);
                break;
            }
            case SaveValueType::Bool: {
                bool v;
                ok = reader.ReadBool(v);
                writer.WriteBool(v);
                break;
            }
            case SaveValueType::Text: {
                std::string v;
                ok = reader.ReadText(v);
                writer.WriteText(v);
                break;
            }
            case SaveValueType::Bytes: {
                Bytes v;
                ok = reader.ReadBytes(v);
                writer.WriteBytes(v);
                break;
            }
            case SaveValueType::None:
                break;
        }
        if (!ok) std::abort();  // Open vouched for every value
    }
    if (!reader.AtEnd() || writer.Result() != SaveFileResult::Ok) std::abort();

    Bytes again;
    if (writer.Encode(again) != SaveFileResult::Ok) std::abort();
    const bool wasPlain = file.size() > 10 && (file[10] & 1) == 0;
    if (wasPlain && !std::equal(again.begin(), again.end(), file.begin(), file.end())) std::abort();
    return 0;
}
