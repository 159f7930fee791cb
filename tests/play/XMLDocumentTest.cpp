/*
 * Exercises the XML document loaders from outside: text, plain files, encrypted files and named
 * resources go in, and a result code plus an owned record come out. Most tests hand a loader an
 * empty pointer, compare the code, then walk the nested record from pages down to routes and
 * waypoints to see what was read. Two helpers serve that walk, one building a small playbook
 * around a single value and one fetching the first play. The key and text sources are process-wide
 * state set through static calls, so tests that set them hold a guard that clears them on exit.
 * Failures are also checked through the log, where a parsing error is dumped as outer and inner
 * exception blocks.
 */
#include "platform/crypto/Crypto.h"
#include "play/XMLConfigurationContainer.h"
#include "play/XMLContainerExceptions.h"
#include "play/XMLContainerSources.h"
#include "play/XMLGameContainer.h"
#include "play/XMLPlaybookContainer.h"
#include "tests/play/PlayTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <locale>

namespace kelv {
namespace {

using Code = XMLProcessingErrors::ErrorCodeEnum;
using namespace playtest;

// A playbook with one route whose rate factor element holds `value`.
std::string PlaybookWithRateFactor(const std::string& value) {
    // The value is spliced in as it stands, with no escaping, so it must be plain text without
    // markup characters. An empty string gives an element that is present but has no content,
    // which is a different case from leaving the element out. The result is read back through
    // FirstPlay and route index 0.
    return "<Playbook><Pages><Page><Plays><Play><Routes><Route Name=\"R\"><RateFactor>" + value +
           "</RateFactor></Route></Routes></Play></Plays></Page></Pages></Playbook>";
}

// Returns a reference into the document, so the container must outlive it. The pages and plays
// members are dereferenced without a check, so callers first assert a successful load of a text
// that has both. An empty list makes at(0) throw, which fails the test instead of reading past the
// end.
const XMLEntityPlay& FirstPlay(const XMLPlaybookContainer& document) {
    return document.mPages->mPages.at(0).mPlays->mPlays.at(0);
}

// Resets the loaders' outside sources after each test that sets them.
class XMLSourcesGuard {
public:
    // Clearing in a destructor also covers a test that leaves early through a failed ASSERT. The
    // sources installed here are lambdas that may hold references to a test's locals, so one left
    // behind would be called with dead references by a later load. Another test also relies on
    // finding no key source set.
    ~XMLSourcesGuard() {
        XMLContainerSources::SetLocalStorageKeySource(nullptr);
        XMLContainerSources::SetTextResourceSource(nullptr);
    }
};

// ============================================================================================
// Result codes
// ============================================================================================
TEST(XMLDocumentTest, FixtureDocumentsGiveTheirResultCodes) {
    // The code and the presence of a record are listed separately because one does not imply the
    // other: a document marked nil gives Success with no record.
    struct Case {
        const char* fixture;
        Code code;
        bool hasRecord;
    };
    const Case cases[] = {
        {"playbook-basic.3px", Code::Success, true},
        {"playbook-paths.3px", Code::Success, true},
        {"playbook-ball-events.3px", Code::Success, true},
        {"variants/file-version-2.3px", Code::Success, true},
        {"variants/page-routes-and-texts.3px", Code::Success, true},
        {"variants/second-page-plays.3px", Code::Success, true},
        {"variants/three-teams.3px", Code::Success, true},
        // Loads here; only the entity readers refuse it.
        {"negative/missing-visual-position.3px", Code::Success, true},
        {"negative/wrong-root.3px", Code::UnableToProcessXML, false},
        {"negative/word-in-float.3px", Code::UnableToProcessXML, false},
        {"negative/nan-float.3px", Code::UnableToProcessXML, false},
        {"negative/infinite-float.3px", Code::UnableToProcessXML, false},
        {"negative/int-overflow.3px", Code::UnableToProcessXML, false},
        {"negative/truncated.3px", Code::UnableToProcessXML, false},
        {"sport-soccer.3pg", Code::UnableToProcessXML, false},
    };
    LogCapture log;
    // Each fixture goes through the file loader and the text loader and must give the same code
    // both ways. The pointers are created anew in every round, so a record left from the previous
    // fixture cannot satisfy the check.
    for (const Case& c : cases) {
        std::unique_ptr<XMLPlaybookContainer> document;
        EXPECT_EQ(XMLPlaybookContainer::LoadFromFile(FixturePath(c.fixture), document), c.code) << c.fixture;
        EXPECT_EQ(document != nullptr, c.hasRecord) << c.fixture;
        std::unique_ptr<XMLPlaybookContainer> fromText;
        EXPECT_EQ(XMLPlaybookContainer::LoadFromText(ReadFixture(c.fixture), fromText), c.code) << c.fixture;
    }
}

TEST(XMLDocumentTest, BlankAndMissingInputsAreRefusedBeforeAnythingIsRead) {
    XMLSourcesGuard guard;
    int keyRequests = 0;
    // The source counts its calls and then reports that it has no key. The count is what shows the
    // order of the checks: the path is judged first, then the file's existence, and the key comes
    // after both.
    XMLContainerSources::SetLocalStorageKeySource([&](std::array<uint8_t, 16>&) {
        ++keyRequests;
        return false;
    });
    TempFolder folder;
    std::unique_ptr<XMLPlaybookContainer> out;
    EXPECT_EQ(XMLPlaybookContainer::LoadFromFile("", out), Code::InvalidParameters);
    // A path or text made of whitespace counts as blank, so it gives InvalidParameters and not the
    // result for a file that cannot be found.
    EXPECT_EQ(XMLPlaybookContainer::LoadFromFile(" \t", out), Code::InvalidParameters);
    EXPECT_EQ(XMLPlaybookContainer::LoadFromFile(folder.Path("absent.3px"), out), Code::UnableToFindFile);
    EXPECT_EQ(XMLPlaybookContainer::LoadFromFile(folder.Path(""), out), Code::UnableToFindFile);  // a folder
    EXPECT_EQ(XMLPlaybookContainer::LoadFromText("", out), Code::InvalidParameters);
    EXPECT_EQ(XMLPlaybookContainer::LoadFromText("  \r\n ", out), Code::InvalidParameters);
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile("", out), Code::InvalidParameters);
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("absent.3px"), out),
              Code::UnableToFindFile);
    EXPECT_EQ(keyRequests, 0) << "a missing file is reported before any key is fetched";
    // This file exists but holds no bytes, so it passes the existence check and fails at the
    // loading step with its own code. It comes after the check of the key count, so the test
    // leaves open whether a key is requested for it.
    folder.Write("empty.3px", std::string());
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("empty.3px"), out),
              Code::UnableToLoadFile);
    EXPECT_EQ(XMLPlaybookContainer::LoadFromAssetBundle("", out), Code::InvalidParameters);
    EXPECT_EQ(XMLPlaybookContainer::LoadFromAssetBundle("Plays/Missing", out), Code::UnableToLoadAssetBundle);
    // The same pointer went through all the refused calls, so this one check shows that none of
    // them left a record in it.
    EXPECT_EQ(out, nullptr);
}

TEST(XMLDocumentTest, BuiltInTextResourcesLoadThroughTheResourceSource) {
    XMLSourcesGuard guard;
    // The source answers for one path and returns false for others. That false is what the loader
    // turns into UnableToLoadAssetBundle in the second call below.
    XMLContainerSources::SetTextResourceSource([](const std::string& path, std::string& text) {
        if (path != "Sports/Soccer") return false;
        text = ReadFixture("sport-soccer.3pg");
        return true;
    });
    std::unique_ptr<XMLGameContainer> sport;
    EXPECT_EQ(XMLGameContainer::LoadFromAssetBundle("Sports/Soccer", sport), Code::Success);
    ASSERT_NE(sport, nullptr);
    EXPECT_EQ(sport->mOverview->mGameName, "Soccer");
    // The pointer still holds the soccer record when this call starts. A failed load has to empty
    // it, so a caller cannot mistake the earlier sport for the one it asked for.
    EXPECT_EQ(XMLGameContainer::LoadFromAssetBundle("Sports/Hockey", sport), Code::UnableToLoadAssetBundle);
    EXPECT_EQ(sport, nullptr);
}

// ============================================================================================
// Encrypted documents
// ============================================================================================
TEST(XMLDocumentTest, AnEncryptedPlaybookLoadsLikeItsPlainForm) {
    XMLSourcesGuard guard;
    const std::vector<uint8_t> key = TestKey();
    TempFolder folder;
    // The encrypted file is made from the same fixture that is loaded plain below, so any
    // difference between the two records comes from the encrypted path.
    folder.Write("basic.3px", EncryptDocument(ReadFixture("playbook-basic.3px"), key));

    std::unique_ptr<XMLPlaybookContainer> plain, encrypted, viaSource;
    ASSERT_EQ(XMLPlaybookContainer::LoadFromFile(FixturePath("playbook-basic.3px"), plain), Code::Success);
    // This overload takes the key as an argument and works with no key source set. The source is
    // installed further down, for the overload that has no key parameter.
    ASSERT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("basic.3px"), key, encrypted),
              Code::Success);
    ASSERT_NE(encrypted, nullptr);
    const XMLEntityPlay& a = FirstPlay(*plain);
    const XMLEntityPlay& b = FirstPlay(*encrypted);
    EXPECT_EQ(b.mName, a.mName);
    // Sizes are compared before the routes are indexed. The waypoint check after it goes deep into
    // the tree, to the third waypoint of the second route, to show that the end of a nested list
    // survives decryption too.
    ASSERT_EQ(b.mRoutes->mRoutes.size(), a.mRoutes->mRoutes.size());
    EXPECT_EQ(b.mRoutes->mRoutes[1].mWaypoints->mWaypoints[2].mBallName, std::optional<std::string>("B1"));
    EXPECT_EQ(b.mTeams.size(), 2u);

    // The loader without a key asks the key source, which the app wires to the key table.
    XMLContainerSources::SetLocalStorageKeySource([&](std::array<uint8_t, 16>& out) {
        // The source fills a fixed array of 16 bytes, so the copied key must not be longer than
        // that. Returning true tells the loader that the array now holds a key.
        std::copy(key.begin(), key.end(), out.begin());
        return true;
    });
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("basic.3px"), viaSource),
              Code::Success);
    EXPECT_NE(viaSource, nullptr);
}

TEST(XMLDocumentTest, AWrongKeyFailsWithTheDecryptionResultAndNoCrash) {
    const std::string text = ReadFixture("playbook-basic.3px");
    TempFolder folder;
    folder.Write("basic.3px", EncryptDocument(text, TestKey()));
    LogCapture log;
    int decryptFailures = 0;
    // Seeds 1 to 40 must not include the one TestKey() uses by default, because the right key
    // would load the record and fail both checks in the loop.
    for (uint8_t seed = 1; seed <= 40; ++seed) {
        std::unique_ptr<XMLPlaybookContainer> out;
        Code code = XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("basic.3px"), TestKey(seed), out);
        // A wrong key usually breaks the padding; when the padding happens to pass, the text is noise.
        EXPECT_TRUE(code == Code::UnableToDescryptData || code == Code::UnableToProcessXML) << int(seed);
        EXPECT_EQ(out, nullptr);
        if (code == Code::UnableToDescryptData) ++decryptFailures;
    }
    // The loop accepts either of two codes, so it would also pass if decryption never reported a
    // failure. This line requires that at least one of the 40 keys was rejected by the decryption
    // itself.
    EXPECT_GT(decryptFailures, 0);
    // Both the right key and one of the wrong keys just tried are searched for in hex form. Seed 7
    // lies inside the range of the loop, so that key really was handed to the loader while the log
    // was captured.
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(crypto::ToHex(TestKey())), std::string::npos) << "no key in the log";
        EXPECT_EQ(line.find(crypto::ToHex(TestKey(7))), std::string::npos) << "no key in the log";
    }

    std::unique_ptr<XMLPlaybookContainer> out;
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("basic.3px"),
                                                          std::vector<uint8_t>(8, 1), out),
              Code::UnableToDescryptData)
        << "a key of the wrong length";
    // This call depends on no key source being set. The test sets none itself, so it needs earlier
    // tests to have cleared theirs, which is the guard's job.
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("basic.3px"), out),
              Code::UnableToDescryptData)
        << "no key source wired";
    // The text is 28 bytes long, which is a multiple of neither 8 nor 16. The right key is passed,
    // so the length of the data is what makes decryption fail here.
    folder.Write("ragged.3px", std::string("not a whole number of blocks"));
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("ragged.3px"), TestKey(), out),
              Code::UnableToDescryptData);
}

TEST(XMLDocumentTest, TrailingNulsAfterDecryptionAreIgnored) {
    std::string text = ReadFixture("playbook-basic.3px");
    // The NULs are appended before encryption, so they belong to the decrypted text and are not
    // the cipher's own padding. Removing the padding leaves them in place, and the loader has to
    // drop them before parsing.
    text.append(23, '\0');
    TempFolder folder;
    folder.Write("padded.3px", EncryptDocument(text, TestKey()));
    std::unique_ptr<XMLPlaybookContainer> out;
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("padded.3px"), TestKey(), out),
              Code::Success);
    EXPECT_NE(out, nullptr);
}

TEST(XMLDocumentTest, ADocumentWithoutARecordSucceedsPlainButNotEncrypted) {
    // The nil attribute is the XML Schema way to say that an element is present but has no value.
    // The root name is right and the text is well formed, so parsing succeeds and yields nothing.
    const std::string nil =
        "<Playbook xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\" />";
    std::unique_ptr<XMLPlaybookContainer> out;
    // Success alone does not promise a record on the plain path, so callers there must test the
    // pointer as well. The encrypted path reports the same document as UnableToProcessXML instead.
    EXPECT_EQ(XMLPlaybookContainer::LoadFromText(nil, out), Code::Success);
    EXPECT_EQ(out, nullptr);
    TempFolder folder;
    folder.Write("nil.3px", EncryptDocument(nil, TestKey()));
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("nil.3px"), TestKey(), out),
              Code::UnableToProcessXML);
    // A decrypted text of only NULs is blank: also no record.
    folder.Write("zeros.3px", EncryptDocument(std::string(32, '\0'), TestKey()));
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("zeros.3px"), TestKey(), out),
              Code::UnableToProcessXML);
}

TEST(XMLDocumentTest, DocumentsAboveTheSizeCapAreRefused) {
    LogCapture log;
    // The attribute value alone is 17 * 1024 * 1024 = 17825792 bytes, and the markup around it is
    // well formed, so size is the reason for the refusal. The cap itself is not stated here, just
    // that it lies below this size.
    std::string big = "<Playbook><Pages Name=\"" + std::string(17u * 1024u * 1024u, 'x') + "\"/></Playbook>";
    std::unique_ptr<XMLPlaybookContainer> out;
    EXPECT_EQ(XMLPlaybookContainer::LoadFromText(big, out), Code::UnableToProcessXML);
    TempFolder folder;
    folder.Write("big.3px", big);
    EXPECT_EQ(XMLPlaybookContainer::LoadFromFile(folder.Path("big.3px"), out), Code::UnableToProcessXML);
    // The file holds plain text, yet the result is UnableToLoadFile and not UnableToDescryptData.
    // The size is therefore judged while the file is loaded, before any decryption is tried.
    EXPECT_EQ(XMLPlaybookContainer::LoadFromEncryptedFile(folder.Path("big.3px"), TestKey(), out),
              Code::UnableToLoadFile);
    EXPECT_EQ(out, nullptr);
}

// ============================================================================================
// The exception dump
// ============================================================================================
TEST(XMLDocumentTest, AParsingFailureIsDumpedWithOuterAndInnerBlocks) {
    LogCapture log;
    std::unique_ptr<XMLPlaybookContainer> out;
    // The bad value sits on the third line. Four spaces and the six characters of the Page tag
    // fill columns 1 to 10, the opening bracket of Visible is column 11 and its name starts at
    // column 12. That is the position (3, 12) expected in the outer message, with both numbers
    // counted from 1.
    ASSERT_EQ(XMLPlaybookContainer::LoadFromText(
                  "<Playbook>\n  <Pages>\n    <Page><Visible>maybe</Visible></Page>\n"
                  "  </Pages>\n</Playbook>",
                  out),
              Code::UnableToProcessXML);
    // The outer block gives the position and the inner block gives the cause, so both are needed
    // to find and understand a bad value. The spellings must match the dump exactly, including
    // StrackTrace.
    const std::vector<std::string> expected = {
        "--------- Outer Exception Data ---------",
        "Message: There is an error in XML document (3, 12).",
        "Exception Type: kelv::XMLContainerException",
        "Source: kelv_play",
        "StrackTrace: ",
        "TargetSite: XMLPlaybookContainer.LoadFromText",
        "--------- Inner Exception Data ---------",
        "Message: The value [maybe] of [Visible] is not a valid boolean.",
    };
    std::vector<std::string> lines = log.Lines();
    // The size is asserted before indexing. More lines than expected are allowed, because the
    // inner block goes on after its message and this test does not look at the rest.
    ASSERT_GE(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // A substring search lets the log put its own prefix before the text, while the shared
        // index still fixes the order of the lines.
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << "line " << i << ": " << lines[i];
    }
}

TEST(XMLDocumentTest, AnExceptionWithoutAnInnerOneDumpsOneBlock) {
    LogCapture log;
    // The exception is built directly and passed to the dump, so no load takes part and there is
    // no inner exception.
    XMLPlaybookContainer::DumpException(XMLContainerUnableToReadFileException("no disk"));
    std::vector<std::string> lines = log.Lines();
    // Six lines make one full block: the heading, message, type, source, stack trace and target
    // site. Asserting the count first also makes the two indexed reads below valid.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[1].find("Message: no disk"), std::string::npos);
    EXPECT_NE(lines[2].find("Exception Type: kelv::XMLContainerUnableToReadFileException"),
              std::string::npos);
    EXPECT_FALSE(log.Contains("Inner Exception Data"));
}

// ============================================================================================
// Values and the binding
// ============================================================================================
TEST(XMLDocumentTest, FloatsUseTheXmlSchemaFormsAndRefuseNonFiniteValues) {
    struct Case {
        const char* text;
        bool accepted;
        float value;
    };
    // Surrounding spaces are trimmed, and digits on one side of the point are enough, but a point
    // alone is not. A value too small for a float, 1e-50, becomes 0, while 1e39 is above the float
    // maximum of about 3.4e38 and is refused. NaN and INF are valid XML Schema floats and are
    // still refused. Forms that C parsing functions or source code would take, such as 0x10 and
    // 1.5f, are refused as well.
    const Case cases[] = {
        {"1.5", true, 1.5f},   {" 2 ", true, 2.f},    {"-.5", true, -0.5f}, {"5.", true, 5.f},
        {"1e3", true, 1000.f}, {"1E-2", true, 0.01f}, {"+4", true, 4.f},    {"1e-50", true, 0.f},
        {"NaN", false, 0.f},   {"INF", false, 0.f},   {"-INF", false, 0.f}, {"1e39", false, 0.f},
        {"1,5", false, 0.f},   {"", false, 0.f},      {"0x10", false, 0.f}, {"1e", false, 0.f},
        {"two", false, 0.f},   {"1.5f", false, 0.f},  {"--1", false, 0.f},  {".", false, 0.f},
    };
    LogCapture log;
    for (const Case& c : cases) {
        std::unique_ptr<XMLPlaybookContainer> out;
        Code code = XMLPlaybookContainer::LoadFromText(PlaybookWithRateFactor(c.text), out);
        EXPECT_EQ(code == Code::Success, c.accepted) << "[" << c.text << "]";
        // The pointer is tested along with the flag so that a wrongly refused value is reported by
        // the check above and does not lead to a null dereference here.
        if (c.accepted && out)
            EXPECT_FLOAT_EQ(FirstPlay(*out).mRoutes->mRoutes[0].mRateFactor, c.value) << c.text;
    }
}

TEST(XMLDocumentTest, IntegersAndBooleansUseTheXmlSchemaForms) {
    struct Case {
        const char* element;
        const char* text;
        bool accepted;
    };
    // The two long numbers mark the ends of the 32-bit range: -2147483648 is the lowest value and
    // is accepted, 2147483648 is one above the highest and is refused, not wrapped. Booleans are
    // case-sensitive, so true passes and True does not. Whitespace around either kind is trimmed.
    const Case cases[] = {
        {"LineWidthIndex", "+7", true},          {"LineWidthIndex", " -3 ", true},
        {"LineWidthIndex", "-2147483648", true}, {"LineWidthIndex", "2147483648", false},
        {"LineWidthIndex", "1.0", false},        {"LineWidthIndex", "", false},
        {"IsLineDashed", "true", true},          {"IsLineDashed", "0", true},
        {"IsLineDashed", " false\n", true},      {"IsLineDashed", "True", false},
        {"IsLineDashed", "yes", false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        // The element name is spliced into both tags, so one table can serve members of different
        // types. The table checks acceptance, not the value that was stored.
        std::string text = std::string("<Playbook><Pages><Page><Plays><Play><Routes><Route><") + c.element +
                           ">" + c.text + "</" + c.element +
                           "></Route></Routes></Play></Plays></Page></Pages></Playbook>";
        std::unique_ptr<XMLPlaybookContainer> out;
        EXPECT_EQ(XMLPlaybookContainer::LoadFromText(text, out) == Code::Success, c.accepted)
            << c.element << " [" << c.text << "]";
    }
}

TEST(XMLDocumentTest, NumbersDoNotDependOnTheProcessLocale) {
    // Replaces the decimal point of the C++ locale with a comma. A new stream takes the global
    // locale, so a stream-based parse of 2.25 would stop at the point and give 2.
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale object takes over ownership of the facet created with new, so no delete is
    // needed. The call returns the locale that was in force, which is kept to be put back.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    std::unique_ptr<XMLPlaybookContainer> out;
    Code code = XMLPlaybookContainer::LoadFromText(PlaybookWithRateFactor("2.25"), out);
    // The locale is restored before the first ASSERT. A failing ASSERT returns from the test at
    // once, and a restore placed after it would leave the comma in force for later tests.
    std::locale::global(previous);
    ASSERT_EQ(code, Code::Success);
    EXPECT_FLOAT_EQ(FirstPlay(*out).mRoutes->mRoutes[0].mRateFactor, 2.25f);
}

TEST(XMLDocumentTest, MembersComeInAnyOrderUnknownOnesAreIgnoredAndTheFirstOccurrenceCounts) {
    // Visible follows Routes here and DelayInSeconds follows RateFactor, while Editor, Colour and
    // Unknown are names the reader has to pass over. The text also carries a comment and a CDATA
    // section, which must not disturb the members next to them.
    const std::string text = R"(<?xml version="1.0"?>
<!DOCTYPE Playbook [ <!ENTITY remote SYSTEM "file:///etc/hostname"> ]>
<Playbook Editor="Coach 3" FileVersion="1.0.0">
  <Pages Name="Pages">
    <Page PageNumber="1" Name="First">
      <Plays Name="Plays">
        <Play Name="Order">
          <Routes Name="Routes">
            <Route Name="R">
              <Waypoints Name="W">
                <Waypoint Name="A"><BallName><![CDATA[B<1>]]></BallName><Colour x="1" /></Waypoint>
                <Waypoint Name="B"><BallName>&remote;</BallName></Waypoint>
              </Waypoints>
              <RateFactor>3</RateFactor>
              <RateFactor>4</RateFactor>
              <Unknown><RateFactor>9</RateFactor></Unknown>
              <!-- the editor's note -->
              <DelayInSeconds>0.5</DelayInSeconds>
            </Route>
          </Routes>
          <Visible>true</Visible>
        </Play>
      </Plays>
    </Page>
  </Pages>
</Playbook>)";
    std::unique_ptr<XMLPlaybookContainer> out;
    ASSERT_EQ(XMLPlaybookContainer::LoadFromText(text, out), Code::Success);
    const XMLEntityPlay& play = FirstPlay(*out);
    EXPECT_TRUE(play.mVisible);
    const XMLEntityRoute& route = play.mRoutes->mRoutes.at(0);
    // Three RateFactor elements compete: 3 and 4 directly under the route, and 9 inside Unknown.
    // The first direct one wins, so the value is 3; keeping the last would give 4, and searching
    // below unknown elements could give 9.
    EXPECT_FLOAT_EQ(route.mRateFactor, 3.f);
    EXPECT_FLOAT_EQ(route.mDelayInSeconds, 0.5f);
    ASSERT_EQ(route.mWaypoints->mWaypoints.size(), 2u);
    // Inside CDATA the angle brackets are ordinary characters, so they reach the value unchanged
    // and do not open an element.
    EXPECT_EQ(route.mWaypoints->mWaypoints[0].mBallName, std::optional<std::string>("B<1>"));
    // No DTD processing: the entity stays literal text and no file is read.
    EXPECT_EQ(route.mWaypoints->mWaypoints[1].mBallName, std::optional<std::string>("&remote;"));
    EXPECT_EQ(out->mPages->mPages[0].mPageNumber, std::optional<std::string>("1"));
}

TEST(XMLDocumentTest, MissingMembersKeepTheirDefaults) {
    std::unique_ptr<XMLPlaybookContainer> out;
    ASSERT_EQ(
        XMLPlaybookContainer::LoadFromText("<Playbook><Pages><Page><Plays><Play><Routes><Route><Initials/>"
                                           "</Route></Routes></Play></Plays></Page></Pages></Playbook>",
                                           out),
        Code::Success);
    const XMLEntityPlay& play = FirstPlay(*out);
    // Optional members stay empty when absent, so a missing name can be told from an empty one.
    // Plain floats and booleans fall back to 0 and false, so for those a missing element looks the
    // same as one that says 0 or false.
    EXPECT_FALSE(play.mName.has_value());
    EXPECT_FALSE(play.m2DBallScale.has_value());
    EXPECT_TRUE(play.mTeams.empty());
    const XMLEntityRoute& route = play.mRoutes->mRoutes.at(0);
    EXPECT_FLOAT_EQ(route.mRateFactor, 0.f);
    EXPECT_FALSE(route.mVisible);
    EXPECT_FALSE(route.mUseFirstModelCameraAttachOffset);
    // Absent child objects stay empty as well, so code that walks a route must check for waypoints
    // before dereferencing them.
    EXPECT_FALSE(route.mWaypoints.has_value());
    EXPECT_FALSE(out->mFileVersion.has_value());
}

TEST(XMLDocumentTest, ThePlaybookFixturesReadAsTheFormatSays) {
    std::unique_ptr<XMLPlaybookContainer> basic, version2, pageExtras, threeTeams;
    ASSERT_EQ(XMLPlaybookContainer::LoadFromFile(FixturePath("playbook-basic.3px"), basic), Code::Success);
    ASSERT_EQ(XMLPlaybookContainer::LoadFromFile(FixturePath("variants/file-version-2.3px"), version2),
              Code::Success);
    ASSERT_EQ(
        XMLPlaybookContainer::LoadFromFile(FixturePath("variants/page-routes-and-texts.3px"), pageExtras),
        Code::Success);
    ASSERT_EQ(XMLPlaybookContainer::LoadFromFile(FixturePath("variants/three-teams.3px"), threeTeams),
              Code::Success);

    EXPECT_EQ(basic->mFileVersion, std::optional<std::string>("1.0.0"));
    EXPECT_EQ(version2->mFileVersion, std::optional<std::string>("2.0"));
    // The file version is kept as text and does not change how the rest is read: both versions
    // give the same number of routes.
    EXPECT_EQ(FirstPlay(*version2).mRoutes->mRoutes.size(), FirstPlay(*basic).mRoutes->mRoutes.size());

    const XMLEntityPlay& play = FirstPlay(*basic);
    EXPECT_EQ(play.mName, std::optional<std::string>("Give and go"));
    EXPECT_TRUE(play.mRoutes->mRoutes[0].mUseFirstModelCameraAttachOffset);   // "true"
    EXPECT_FALSE(play.mRoutes->mRoutes[1].mUseFirstModelCameraAttachOffset);  // omitted
    ASSERT_EQ(play.mTeams.size(), 2u);
    EXPECT_EQ(play.mTeams[0].mName, std::optional<std::string>("Offense"));
    // Both levels are optional, so the field is tested before its coordinates, and the ASSERT
    // stops the test before the dereference on the next line.
    ASSERT_TRUE(play.mField && play.mField->m2DCoords);
    EXPECT_FLOAT_EQ(play.mField->m2DCoords->mXMax, 0.9f);
    EXPECT_EQ(basic->mPages->mPages[0].mBoxes->mBoxes.size(), 2u);

    // Routes under a page are not read; those under the play are.
    EXPECT_EQ(FirstPlay(*pageExtras).mRoutes->mRoutes.size(), 3u);

    const XMLEntityPlay& three = FirstPlay(*threeTeams);
    ASSERT_EQ(three.mTeams.size(), 3u);
    EXPECT_EQ(three.mTeams[2].mName, std::optional<std::string>("Neutral"));
}

TEST(XMLDocumentTest, TheSportAndConfigurationFixturesRead) {
    std::unique_ptr<XMLGameContainer> sport;
    ASSERT_EQ(XMLGameContainer::LoadFromFile(FixturePath("sport-soccer.3pg"), sport), Code::Success);
    // The count is asserted first because the lines below use plain indexing up to 2, which does
    // no range check of its own.
    ASSERT_EQ(sport->m3DModels.size(), 3u);
    EXPECT_EQ(sport->m3DModels[2].mName, std::optional<std::string>("Static"));
    EXPECT_FLOAT_EQ(sport->m3DModels[2].mModels.at(0).mUniformScale, 2.f);
    const XML3DModel& idle = sport->m3DModels[0].mModels.at(0);
    EXPECT_EQ(idle.mMaterials->mMaterials.at(0).mName, std::optional<std::string>("Phong"));  // ShadingMode
    EXPECT_FLOAT_EQ(idle.mBallAttachOffset->mZ, 14.f);
    const XMLGameField& field = sport->mFields->mFields.at(0);
    EXPECT_EQ(field.mLengthInFeet, std::optional<std::string>("360"));  // a text, not a number
    // Unlike the length of a single field above, this width is bound as a float, so it goes
    // through the number rules and a bad text would refuse the document.
    EXPECT_FLOAT_EQ(sport->mFields->mAllFieldsWidthInFeet, 160.f);
    EXPECT_FALSE(sport->mFields->mUseExactPositioning);
    const XML3DModelSequence& run = sport->m3DModelSequences->mSequences.at(0);
    EXPECT_EQ(run.mSequence->mModels.size(), 4u);
    EXPECT_FLOAT_EQ(run.mStride, 1.f);
    EXPECT_EQ(sport->mPositions->mPositions.at(1).mOriginalName, std::optional<std::string>("Midfielder"));
    EXPECT_TRUE(sport->mPositions->mPositions.at(1).mPositionCenterOfPlay);
    EXPECT_TRUE(sport->mLights->mDynamicLights->mDynamicLights.at(0).mOn);

    std::unique_ptr<XMLConfigurationContainer> configuration;
    ASSERT_EQ(XMLConfigurationContainer::LoadFromFile(FixturePath("configuration-soccer.3pc"), configuration),
              Code::Success);
    ASSERT_EQ(configuration->mTeamColors->mColoredModels.size(), 2u);
    EXPECT_EQ(configuration->mTeamColors->mColoredModels[1].mName, std::optional<std::string>("Visitor"));
    EXPECT_EQ(configuration->m3DRendering->mMinMapLevel, 2);

    std::unique_ptr<XMLConfigurationContainer> wrong;
    LogCapture log;
    // A sport document given to the configuration loader is refused as a whole. Because unknown
    // members are ignored, a loader that skipped the root check could return a record holding
    // nothing but defaults.
    EXPECT_EQ(XMLConfigurationContainer::LoadFromFile(FixturePath("sport-soccer.3pg"), wrong),
              Code::UnableToProcessXML);
}

TEST(XMLDocumentTest, IntegerVectorsRoundHalvesToEven) {
    // A half goes to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. Rounding
    // halves away from zero would give 1, 2 and 3. Other fractions go to the nearest integer, 2.6
    // to 3. The value 1e20 does not fit in 32 bits and is held at 2147483647, since a bare cast of
    // it would be undefined behaviour.
    const std::pair<float, int32_t> cases[] = {{0.5f, 0},   {1.5f, 2}, {2.5f, 2},          {-0.5f, 0},
                                               {-1.5f, -2}, {2.6f, 3}, {1e20f, 2147483647}};
    for (auto [in, expected] : cases) {
        XMLVector2i v;
        v.FromVector2(Vector2(in, in));
        EXPECT_EQ(v.mX, expected) << in;
    }
}

}  // namespace
}  // namespace kelv
