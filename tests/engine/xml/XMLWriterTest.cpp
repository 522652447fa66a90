// The writer of the players' files: what it writes reads back unchanged
// through the parser, and a failing disk leaves the old file or the new
// one, never a mix.
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileMove.h"
#include "engine/platform/files/FileSearch.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"

#include "tests/engine/platform/TempFolder.h"
#include "tests/engine/xml/HostileNames.h"

#include <gtest/gtest.h>

namespace Jorl {
namespace {

using Platform::Testing::ReadWholeFile;
using Platform::Testing::TempFolder;
using Platform::Testing::WriteWholeFile;

using JorlTest::kHostileNames;

TEST(XMLWriter, ValuesReadBackUnchanged)
{
    TempFolder t;
    XMLWriter w;
    w.Write("<list>\n");
    for (const std::wstring& name : kHostileNames)
        w.Write("\t<player name=\"" + XMLEscape(name) + "\" />\n");
    w.Write("</list>\n");
    ASSERT_TRUE(w.Commit(t / "List.xml")) << w.GetErrorText();

    const std::string bytes = ReadWholeFile(t / "List.xml");
    EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
    EXPECT_NE(bytes.find("<list>\r\n\t<player"), std::string::npos);
    EXPECT_EQ(bytes.find("\"the"), std::string::npos);

    XMLParser parser;
    ASSERT_TRUE(parser.Open(t / "List.xml"));
    XMLToken token;
    size_t index = 0;
    while (parser.NextToken(&token)) {
        if (token.mType == XMLToken::TYPE_START && token.mValue == L"player") {
            ASSERT_LT(index, std::size(kHostileNames));
            EXPECT_EQ(token.mAttributes[L"name"], kHostileNames[index]) << index;
            ++index;
        }
    }
    EXPECT_FALSE(parser.HasFailed()) << Jorl::WStringToUtf8(parser.GetErrorText());
    EXPECT_EQ(index, std::size(kHostileNames));
}

TEST(XMLWriter, EscapesAsReferences)
{
    EXPECT_EQ(XMLEscape(L"a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_EQ(XMLEscape(L"\t\n\x1F"), "&#x9;&#xA;&#x1F;");
    EXPECT_EQ(XMLEscape(L"\x00E9\xD83D\xDE00"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(XMLEscape(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD"); // half a pair
}

TEST(XMLWriter, KeepsTheFileReplacedAsBackup)
{
    TempFolder t;
    const std::string path = t / "SaveFile_0.xml";
    XMLWriter first;
    first.Write("<save>first</save>");
    ASSERT_TRUE(first.Commit(path));
    EXPECT_FALSE(Platform::EntryExists(path + ".bak")); // nothing to keep yet
    XMLWriter second;
    second.Write("<save>second</save>");
    ASSERT_TRUE(second.Commit(path));
    EXPECT_EQ(ReadWholeFile(path), second.GetText());
    EXPECT_EQ(ReadWholeFile(path + ".bak"), first.GetText());
}

// A disk that fills up after any number of bytes: the commit fails with
// the system's words, the old file and its backup stand, nothing else is
// left in the folder.
TEST(XMLWriter, DiskFullAtEveryByteKeepsTheOldFile)
{
    TempFolder t;
    const std::string path = t / "List.xml";
    WriteWholeFile(path, "old");
    XMLWriter w;
    for (int i = 0; i < 20; ++i)
        w.Write("<player name=\"" + XMLEscape(kHostileNames[i % std::size(kHostileNames)]) + "\" />\n");
    for (size_t n = 0; n < w.GetText().size(); ++n) {
        Platform::SetAtomicFileByteLimitForTests((long long)n);
        EXPECT_FALSE(w.Commit(path)) << n;
        Platform::SetAtomicFileByteLimitForTests(-1);
        EXPECT_NE(w.GetErrorText().find("space"), std::string::npos) << w.GetErrorText();
        ASSERT_EQ(ReadWholeFile(path), "old") << n;
    }
    size_t entries = 0;
    for (const auto& found : Platform::FindFiles(t / "*"))
        entries += found.mName != "." && found.mName != "..";
    EXPECT_EQ(entries, 1u);
    Platform::SetAtomicFileByteLimitForTests((long long)w.GetText().size());
    EXPECT_TRUE(w.Commit(path));
    Platform::SetAtomicFileByteLimitForTests(-1);
    EXPECT_EQ(ReadWholeFile(path), w.GetText());
    EXPECT_EQ(ReadWholeFile(path + ".bak"), "old");
}

// Without keeping a backup, the file replaced does not become the backup:
// the one there stays as it is.
TEST(XMLWriter, ACommitWithoutBackupLeavesTheBackupAlone)
{
    TempFolder t;
    const std::string path = t / "SaveFile_0.xml";
    WriteWholeFile(path, "damaged");
    WriteWholeFile(path + ".bak", "sound");
    XMLWriter w;
    w.Write("<save />");
    ASSERT_TRUE(w.Commit(path, false));
    EXPECT_EQ(ReadWholeFile(path), w.GetText());
    EXPECT_EQ(ReadWholeFile(path + ".bak"), "sound");
    ASSERT_TRUE(w.Commit(path));
    EXPECT_EQ(ReadWholeFile(path + ".bak"), w.GetText());
}

TEST(XMLWriter, MissingFolderIsReported)
{
    TempFolder t;
    XMLWriter w;
    w.Write("<list/>");
    EXPECT_FALSE(w.Commit(t / "missing/List.xml"));
    EXPECT_FALSE(w.GetErrorText().empty());
}

} // namespace
} // namespace Jorl
