/*
 * Runs the key and value state store against real files and checks both the bytes on disk and what
 * a second instance reads back. The usual path is that a writer sets typed entries, Flush turns
 * them into text, plain or encrypted, and a reader calls LoadState before it uses its getters.
 * EnableEncryption picks the file that a Flush writes, while LoadState picks the file to read by
 * what exists. Damaged input is written to the files directly, and the expected messages are
 * looked up in the log lines that the environment captures. The last test reaches the store
 * through Instance and the start-up step, inside a running Engine.
 */
#include "core/StateManagerIO.h"
#include "platform/crypto/Crypto.h"
#include "platform/scene/Engine.h"
#include "tests/core/PersistenceTestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace kelv {
namespace {

using testing_support::PersistenceEnvironment;
using testing_support::ReadFile;
using testing_support::WriteFile;

// GoogleTest builds a new fixture object for each test, so no test sees the environment object of
// another one.
class StateFileTest : public ::testing::Test {
protected:
    // Flush writes this file when encryption is off and the one below when it is on. The two can
    // exist side by side, and several tests rely on that.
    std::string PlainFile() const { return mEnvironment.DataFile("QLMState.qlm"); }
    std::string SecureFile() const { return mEnvironment.DataFile("QLMKUSState.qlm"); }

    // The encrypted form of a text under a key, as another build would write it.
    static std::string EncryptWith(const std::string& key, const std::string& text) {
        std::vector<uint8_t> cipher;
        const std::vector<uint8_t> k(key.begin(), key.end());
        // The key bytes are passed twice, as key and as initialization vector. The same text under
        // the same key therefore gives the same bytes, which lets a test compare a whole encrypted
        // file with one built here.
        crypto::DesCbcEncrypt(k, k, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                              cipher);
        return crypto::Base64Encode(cipher);
    }

    PersistenceEnvironment mEnvironment;
};

// ---- The text format -------------------------------------------------------------------------

TEST_F(StateFileTest, EscapingDoublesBackslashesAndMarksSeparators) {
    // Without the C++ escapes the input is a;b:c\d with one backslash, and the result is
    // a\;b\:c\\d: each of the three special characters gains one backslash in front.
    EXPECT_EQ(StateManagerIO::Escape("a;b:c\\d"), "a\\;b\\:c\\\\d");
    EXPECT_EQ(StateManagerIO::Unescape("a\\;b\\:c\\\\d"), "a;b:c\\d");
}

TEST_F(StateFileTest, KeysAndValuesOfEveryShapeReadBackUnchanged) {
    // The texts look like the format itself: " ; " and " : " equal its separators, a final
    // backslash stands right before one, and "True" reads like a stored boolean but has to stay a
    // string.
    const std::vector<std::string> texts = {
        "a;b:c\\d",   " ; ",  " : ",       "  leading and trailing  ",       "",     "ends in a backslash\\",
        "\\;\\:\\\\", ";;::", "x : y ; z", "\xC3\xA9t\xC3\xA9 \xE2\x9A\xBD", "True",
    };
    StateManagerIO writer;
    writer.EnableEncryption(false);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each text serves once as a key and once more as a value under a plain key, so 11 texts
        // make 22 entries. The empty text is a key too.
        writer.SetString(texts[i], texts[i]);
        writer.SetString("value " + std::to_string(i), texts[i]);
    }
    writer.Flush();

    StateManagerIO reader;
    reader.LoadState();
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(reader.GetString(texts[i]), texts[i]);
        EXPECT_EQ(reader.GetString("value " + std::to_string(i)), texts[i]);
    }
    // Reads without a default add nothing to the reader, so a higher count here would mean that
    // some text had been split into extra entries.
    EXPECT_EQ(reader.GetEntryCount(), writer.GetEntryCount());
}

TEST_F(StateFileTest, ThePlainFileHoldsTheEntriesJoinedBySeparators) {
    StateManagerIO state;
    state.EnableEncryption(false);
    state.SetBool("K", true);
    state.SetFloat("F", 0.5f);
    state.Flush();
    const std::string text = ReadFile(PlainFile());
    // Each entry is key, value and type tag joined by " : ", with " ; " between entries. Both
    // orders are accepted, because the test does not depend on the order in which the table is
    // walked.
    EXPECT_TRUE(text == "K : True : System.Boolean ; F : 0.5 : System.Single" ||
                text == "F : 0.5 : System.Single ; K : True : System.Boolean")
        << text;
}

TEST_F(StateFileTest, EveryTypeRoundTripsPlainAndEncrypted) {
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted);
        StateManagerIO writer;
        writer.EnableEncryption(encrypted);
        writer.SetString("text", "Team KELV");
        writer.SetInt("int", std::numeric_limits<int32_t>::min());
        writer.SetBool("bool", false);
        // 0.1 has no exact binary form, so the equality below holds only if the text carries
        // enough digits to round back to the same float.
        writer.SetFloat("float", 0.1f);
        // 1e-40 lies below the smallest normal float, about 1.18e-38, so this covers subnormal
        // values; the next line comes close to the largest finite one.
        writer.SetFloat("tiny", 1e-40f);
        writer.SetFloat("huge", -3.4e38f);
        writer.SetLong("long", std::numeric_limits<int64_t>::max());
        writer.Flush();
        EXPECT_FALSE(writer.HasChanged());

        StateManagerIO reader;
        reader.LoadState();
        EXPECT_EQ(reader.WasReadPlayerPrefsFileEncrypted(), encrypted);
        // The defaults passed here all differ from the stored values, so a key that was lost would
        // show up as a wrong result.
        EXPECT_EQ(reader.GetString("text", ""), "Team KELV");
        EXPECT_EQ(reader.GetInt("int", 0), std::numeric_limits<int32_t>::min());
        EXPECT_FALSE(reader.GetBool("bool", true));
        EXPECT_EQ(reader.GetFloat("float", 0.f), 0.1f);
        EXPECT_EQ(reader.GetFloat("tiny", 0.f), 1e-40f);
        EXPECT_EQ(reader.GetFloat("huge", 0.f), -3.4e38f);
        EXPECT_EQ(reader.GetLong("long", 0), std::numeric_limits<int64_t>::max());
        EXPECT_FALSE(reader.HasChanged());  // every key was there
        // Both files go at the end of a pass, so the encrypted pass starts without the plain file
        // of the pass before it.
        reader.DeleteStoredFiles();
    }
}

TEST_F(StateFileTest, TheEncryptedFileIsBase64OfTheDesCipherText) {
    StateManagerIO state;
    state.EnableEncryption(true);
    state.SetString("K", "V");
    state.Flush();
    EXPECT_EQ(ReadFile(SecureFile()),
              EncryptWith(mEnvironment.Settings().mStateFileKey, "K : V : System.String"));
    EXPECT_FALSE(storage::Files::Exists(PlainFile()));
}

// A locale whose decimal separator is a comma must not reach the file.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(StateFileTest, NumbersAreWrittenInTheCLocaleWhateverTheProcessLocale) {
    // The locale takes ownership of the facet created with new, so nothing deletes it here. The
    // setting is global to the process, and under it an ordinary stream would print 0,25.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    StateManagerIO state;
    state.EnableEncryption(false);
    state.SetFloat("F", 0.25f);
    state.Flush();
    // The old locale comes back before the check, so a failing expectation cannot leave the comma
    // in place for later tests.
    std::locale::global(previous);
    EXPECT_EQ(ReadFile(PlainFile()), "F : 0.25 : System.Single");
}

// ---- Reads with and without defaults ---------------------------------------------------------

TEST_F(StateFileTest, AReadWithADefaultAddsItAndTheNextFlushWritesIt) {
    StateManagerIO state;
    state.EnableEncryption(false);
    // The key does not exist yet, so the default is returned and also stored, which marks the
    // table as changed. A getter with a default is therefore a write as well.
    EXPECT_EQ(state.GetFloat("F", 0.1f), 0.1f);
    EXPECT_TRUE(state.HasKey("F"));
    EXPECT_TRUE(state.HasChanged());
    // Without a default the same lookups leave the table alone: the number comes back as 0, the
    // string as an empty result, and the key stays absent.
    EXPECT_EQ(state.GetInt("missing"), 0);
    EXPECT_FALSE(state.GetString("missing"));
    EXPECT_FALSE(state.HasKey("missing"));
    state.Flush();
    EXPECT_EQ(ReadFile(PlainFile()), "F : 0.1 : System.Single");
}

TEST_F(StateFileTest, VectorsAndColoursTakeOneFloatEntryPerComponent) {
    StateManagerIO state;
    state.SetVector3("V", 1.f, 2.f, 3.f);
    EXPECT_EQ(state.GetVector3("V", 0.f, 0.f, 0.f), Vector3(1.f, 2.f, 3.f));
    EXPECT_EQ(state.GetFloat("V__YVal"), 2.f);
    // None of the colour's keys exists, so this read adds all four components as entries of their
    // own.
    const Color c = state.GetColor("C", 0.1f, 0.2f, 0.3f, 1.f);
    EXPECT_EQ(c, Color(0.1f, 0.2f, 0.3f, 1.f));
    EXPECT_EQ(state.GetFloat("C__AVal"), 1.f);
    // Three entries for V and four for C make 7. Reading V with defaults added none, because its
    // components were already there.
    EXPECT_EQ(state.GetEntryCount(), 7u);
}

TEST_F(StateFileTest, AKeyOfAnotherTypeAnswersTheDefaultAndKeepsItsValue) {
    StateManagerIO state;
    state.SetString("K", "yes");
    // "yes" is a string, so the boolean getter answers its default, or false without one. The
    // default is not stored over the string, unlike the case of an absent key.
    EXPECT_TRUE(state.GetBool("K", true));
    EXPECT_FALSE(state.GetBool("K"));
    EXPECT_EQ(state.GetString("K"), "yes");
    state.SetInt("N", 7);
    // Numbers are more lenient: the stored int 7 can be read as a long and as the text "7".
    EXPECT_EQ(state.GetLong("N", 0), 7);
    EXPECT_EQ(state.GetString("N"), "7");
}

// ---- Damaged files ---------------------------------------------------------------------------

TEST_F(StateFileTest, ADamagedEntryIsSkippedAloneAndTheRestStillLoads) {
    struct Case {
        const char* name;
        std::string text;
        // A fragment that the log has to contain; when it is empty, the log is not checked.
        std::string logged;
    };
    // Each case places a healthy B after the trouble, to prove that loading goes on past it.
    // 99999999999 is above the int32 limit of 2147483647, and "A : 1" splits into two parts where
    // three are needed.
    const Case cases[] = {
        {"unknown tag", "A : 1 : System.Double ; B : True : System.Boolean",
         "Unsupported type: System.Double"},
        {"too many parts", "A : 1 : System.Int32 : extra ; B : True : System.Boolean",
         "StateManagerIO.Deserialize: ParameterContent has 4 elements"},
        {"too few parts", "A : 1 ; B : True : System.Boolean",
         "StateManagerIO.Deserialize: ParameterContent has 2 elements"},
        {"float in another culture", "A : 0,5 : System.Single ; B : True : System.Boolean",
         "does not read as [System.Single]"},
        {"integer out of range", "A : 99999999999 : System.Int32 ; B : True : System.Boolean",
         "does not read as"},
        {"boolean that is no boolean", "A : yes : System.Boolean ; B : True : System.Boolean",
         "does not read as"},
        {"stray separators", " ; A : 5 : System.Int32 ;  ; B : True : System.Boolean ; ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment is shared by all cases, so an old message left in the log could satisfy
        // a later case.
        mEnvironment.LogLines().Clear();
        WriteFile(PlainFile(), c.text);
        StateManagerIO state;
        state.LoadState();
        EXPECT_TRUE(state.GetBool("B", false));
        if (!c.logged.empty()) EXPECT_TRUE(mEnvironment.LogLines().Contains(c.logged));
    }
}

TEST_F(StateFileTest, AnUnknownTagStoresAnEmptyValueThatIsNeverWrittenBack) {
    WriteFile(PlainFile(), "A : 1 : System.Double ; B : 2 : System.Int32");
    StateManagerIO state;
    state.EnableEncryption(false);
    state.LoadState();
    ASSERT_NE(state.FindValue("A"), nullptr);
    // The key stays known in memory with an empty value. The Flush below leaves it out, so after
    // that the entry is gone from the file as well.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*state.FindValue("A")));
    state.SetInt("B", 3);
    state.Flush();
    EXPECT_EQ(ReadFile(PlainFile()), "B : 3 : System.Int32");
}

TEST_F(StateFileTest, AnUnreadableEncryptedFileLoadsNothingAndSaysWhy) {
    struct Case {
        const char* name;
        std::string content;
        std::string logged;
    };
    // This text has 20 bytes, padded to 24 for DES, which makes 32 Base64 characters. Cutting four
    // of them leaves 21 bytes, no longer a whole number of 8-byte blocks.
    const std::string good = EncryptWith(mEnvironment.Settings().mStateFileKey, "A : 1 : System.Int32");
    const Case cases[] = {
        {"not Base64", "this is not base64!",
         "StateManagerIO.Decrypt: A Cyptograhic error occured [the text is not Base64]"},
        {"truncated", good.substr(0, good.size() - 4), "StateManagerIO.Decrypt: A Cyptograhic error occured"},
        {"another build's key", EncryptWith("otherkey", "A : 1 : System.Int32"), "StateManagerIO.Decrypt:"},
        {"a foreign file", crypto::Base64Encode(std::vector<uint8_t>(24, 0x5A)), "StateManagerIO.Decrypt:"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mEnvironment.LogLines().Clear();
        WriteFile(SecureFile(), c.content);
        StateManagerIO state;
        state.LoadState();
        // A wrong key may by chance leave valid padding; the text that comes out is then garbage
        // that must not turn into entries.
        EXPECT_FALSE(state.HasKey("A")) << c.name;
        if (!c.logged.empty()) EXPECT_TRUE(mEnvironment.LogLines().Contains(c.logged));
    }
}

TEST_F(StateFileTest, TheEncryptedFileWinsWhenBothExistWhateverTheMode) {
    WriteFile(PlainFile(), "A : 1 : System.Int32");
    WriteFile(SecureFile(), EncryptWith(mEnvironment.Settings().mStateFileKey, "A : 2 : System.Int32"));
    StateManagerIO state;
    // The mode governs writing only: encryption is off, and still the 2 from the encrypted file is
    // read, not the plain 1.
    state.EnableEncryption(false);
    state.LoadState();
    EXPECT_EQ(state.GetInt("A"), 2);
    EXPECT_TRUE(state.WasReadPlayerPrefsFileEncrypted());

    // A plain write removes the encrypted file that would hide it at the next start.
    state.SetInt("A", 3);
    state.Flush();
    EXPECT_FALSE(storage::Files::Exists(SecureFile()));
    StateManagerIO next;
    next.LoadState();
    EXPECT_EQ(next.GetInt("A"), 3);
}

// ---- Writing ---------------------------------------------------------------------------------

TEST_F(StateFileTest, AnEmptyTableIsNeverWrittenAndTheOldFileStays) {
    WriteFile(PlainFile(), "A : 1 : System.Int32");
    StateManagerIO state;
    state.EnableEncryption(false);
    state.SetInt("A", 2);
    // With the table empty, Flush leaves the file alone, so a later load would bring the old entry
    // back. DeleteStoredFiles is the call that removes the files.
    state.DeleteAllEntries();
    state.Flush();
    EXPECT_EQ(ReadFile(PlainFile()), "A : 1 : System.Int32");
}

TEST_F(StateFileTest, AFailedWriteIsLoggedAndTriedAgainAtTheNextFlush) {
    std::filesystem::create_directory(PlainFile());  // the file's name is taken by a folder
    StateManagerIO state;
    state.EnableEncryption(false);
    state.SetInt("A", 1);
    state.Flush();
    // The change mark survives the failure, which is why the second Flush writes the entry without
    // another SetInt.
    EXPECT_TRUE(state.HasChanged());
    EXPECT_TRUE(mEnvironment.LogLines().Contains("StateManager.Flush: Error creating file ["));

    std::filesystem::remove(PlainFile());
    state.Flush();
    EXPECT_FALSE(state.HasChanged());
    EXPECT_EQ(ReadFile(PlainFile()), "A : 1 : System.Int32");
}

TEST_F(StateFileTest, WithoutAStateFileKeyNothingEncryptedIsWrittenOrRead) {
    storage::Settings settings = mEnvironment.Settings();
    settings.mStateFileKey.clear();
    // Without a key the encryption fails, so no encrypted file appears and the entry stays marked
    // as unsaved.
    mEnvironment.UseSettings(settings);
    StateManagerIO state;
    state.EnableEncryption(true);
    state.SetInt("A", 1);
    state.Flush();
    EXPECT_FALSE(storage::Files::Exists(SecureFile()));
    EXPECT_TRUE(state.HasChanged());
    EXPECT_TRUE(mEnvironment.LogLines().Contains("StateManager.Encrypt: A Cyptograhic error occured"));
}

TEST_F(StateFileTest, DeletingTheStoredFilesRemovesBoth) {
    WriteFile(PlainFile(), "A : 1 : System.Int32");
    // The content is no valid cipher text, which does not matter: the files are deleted without a
    // LoadState first.
    WriteFile(SecureFile(), "x");
    StateManagerIO state;
    state.DeleteStoredFiles();
    EXPECT_FALSE(storage::Files::Exists(PlainFile()));
    EXPECT_FALSE(storage::Files::Exists(SecureFile()));
}

// ---- The run's instance and its step --------------------------------------------------------

TEST_F(StateFileTest, EachRunHasItsOwnStoreAndTheStepLoadsItOnce) {
    WriteFile(SecureFile(), EncryptWith(mEnvironment.Settings().mStateFileKey, "A : 1 : System.Int32"));
    {
        // The store lives as long as its Engine. The inner braces end this one before the next is
        // created, which then has to start with an empty store.
        Engine engine;
        StateManagerIO& state = StateManagerIO::Instance();
        EXPECT_EQ(&state, &StateManagerIO::Instance());
        StateManagerIOInitializationStep step;
        EXPECT_EQ(step.GetStartupMessage(), "StateManagerIOInitializationStep");
        ASSERT_TRUE(step.Initialize());
        EXPECT_EQ(step.GetSuccessMessage(), "StateManagerIO initialized");
        EXPECT_TRUE(state.IsEncryptionEnabled());
        EXPECT_EQ(state.GetInt("A"), 1);
        state.SetInt("A", 5);
        // A second step succeeds but does not load again; otherwise the 1 in the file would
        // replace the 5 set above.
        StateManagerIOInitializationStep again;
        ASSERT_TRUE(again.Initialize());
        EXPECT_EQ(state.GetInt("A"), 5);  // not read over by the file
    }
    Engine next;
    EXPECT_FALSE(StateManagerIO::Instance().IsStateLoaded());
    EXPECT_FALSE(StateManagerIO::Instance().HasKey("A"));
}

}  // namespace
}  // namespace kelv
