/*
 * Builds small .xlsx workbooks out of XML parts and checks what the reader and the level tool's
 * string import make of them. The parts come from one sound set, which is zipped into a temporary
 * folder as it is or after a test has cut it, replaced a part or nested its rich text deeply.
 * Reading goes from the workbook through its relationships to the sheet, whose cells point by
 * index into the shared texts. A failed read shows as no rows plus an error text, and in the tool
 * as exit code 2.
 */
#include "tools/leveltool/NPOIExcelReader.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "BuildInfo.h"
#include "TestWorld.h"
#include "ToolProgram.h"

namespace {

namespace fs = std::filesystem;
using Parts = std::vector<std::pair<std::string, std::string>>;

// A workbook as a sheet program saves it, parts given as XML.
void WriteZip(const fs::path& file, const Parts& parts) {
    zipFile z = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    // An ASSERT in a helper returns from the helper alone, so after a failure here the calling
    // test still goes on to its read.
    ASSERT_NE(z, nullptr);
    for (const auto& [name, body] : parts) {
        ASSERT_EQ(zipOpenNewFileInZip64(z, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1),
                  ZIP_OK);
        zipWriteInFileInZip(z, body.data(), static_cast<unsigned>(body.size()));
        zipCloseFileInZip(z);
    }
    // Closing writes the zip's central directory at the end of the file; without it the archive
    // could not be opened.
    zipClose(z, nullptr);
}

// The sheet has to be found through its relation: rId7 here is matched in the relationships to
// worksheets/texts.xml, a path relative to xl/.
const char* kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Texts" sheetId="1" r:id="rId7"/></sheets></workbook>)";
const char* kRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="worksheet" Target="worksheets/texts.xml"/></Relationships>)";
// Shared texts, one of them rich text in two runs.
const char* kShared =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>name</t></si><si><t>en</t></si><si><t>de</t></si><si><r><t>Mu</t></r><r><t>sic</t></r></si><si><t>Musik</t></si></sst>)";
// Row 1 a note, row 2 the names, then two texts (one inline, a missing German cell),
// an empty first cell that ends the list, and a row after it that is never read.
const char* kSheet =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>Texts of the game</t></is></c></row>
<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2" t="s"><v>1</v></c><c r="C2" t="s"><v>2</v></c></row>
<row r="3"><c r="A3" t="inlineStr"><is><t>music</t></is></c><c r="B3" t="s"><v>3</v></c><c r="C3" t="s"><v>4</v></c></row>
<row r="4"><c r="A4" t="inlineStr"><is><t>score</t></is></c><c r="B4"><v>42</v></c></row>
<row r="6"><c r="B6"><v>1</v></c></row>
<row r="7"><c r="A7" t="inlineStr"><is><t>late</t></is></c></row>
</sheetData></worksheet>)";

// Tests change parts by position, so the order matters: index 2 is the shared texts and index 3
// the sheet.
Parts Workbook() {
    return {{"xl/workbook.xml", kWorkbook},
            {"xl/_rels/workbook.xml.rels", kRels},
            {"xl/sharedStrings.xml", kShared},
            {"xl/worksheets/texts.xml", kSheet}};
}

TEST(ExcelReaderTest, ReadsTheFirstSheetByItsColumnNames) {
    TempDir dir;
    const fs::path book = fs::path(dir.Path()) / "texts.xlsx";
    WriteZip(book, Workbook());
    std::string error;
    // The 2 is the row holding the column names, counted from 1, so the note in row 1 is skipped.
    const auto rows = NPOIExcelReader::ParseDic(book.string(), 2, &error);
    EXPECT_EQ(error, "");
    // Rows 3 and 4 are read; row 6 has a B cell but no A cell, which ends the list before "late"
    // in row 7.
    ASSERT_EQ(rows.size(), 2u) << "up to the first empty first cell";
    EXPECT_EQ(rows[0],
              (NPOIExcelReader::DicRow{{"name", "music"}, {"en", "Music"}, {"de", "Musik"}}));
    // B4 has no type, so its number comes back as the text 42, and the absent C4 still gets its
    // key, with an empty text.
    EXPECT_EQ(rows[1], (NPOIExcelReader::DicRow{{"name", "score"}, {"en", "42"}, {"de", ""}}));
    // Parse gives plain rows without keys: the names row comes back as data, and the third column
    // is left out.
    const auto cells = NPOIExcelReader::Parse(book.string(), 1, 2);
    EXPECT_EQ(cells, (std::vector<NPOIExcelReader::Row>{
                         {"name", "en"}, {"music", "Music"}, {"score", "42"}}));
}

// Whatever is wrong with the file, one error naming it and nothing read.
TEST(ExcelReaderTest, ABrokenFileGivesOneErrorNamingIt) {
    TempDir dir;
    const fs::path good = fs::path(dir.Path()) / "good.xlsx";
    WriteZip(good, Workbook());
    const std::string bytes = ReadAll(good);
    const fs::path cut = fs::path(dir.Path()) / "cut.xlsx",
                   text = fs::path(dir.Path()) / "notes.xlsx",
                   bare = fs::path(dir.Path()) / "bare.xlsx",
                   badXml = fs::path(dir.Path()) / "badxml.xlsx";
    // A zip is opened by the directory at its end, which the first half of the file lacks.
    WriteAll(cut, bytes.substr(0, bytes.size() / 2));
    WriteAll(text, "name,en\nmusic,Music\n");
    WriteZip(bare, {{"readme.txt", "hello"}});
    Parts broken = Workbook();
    // The other three parts stay sound, so reading gets as far as the sheet before its unclosed
    // tags fail it.
    broken[3].second = "<worksheet><sheetData><row>";
    WriteZip(badXml, broken);
    const struct {
        fs::path file;
        const char* says;
    } cases[] = {{cut, "not an .xlsx"},
                 {text, "not an .xlsx"},
                 {bare, "no readable xl/workbook.xml"},
                 {badXml, "is not well-formed"},
                 {fs::path(dir.Path()) / "missing.xlsx", "Excel文件不存在："}};
    for (const auto& c : cases) {
        // A fresh error for each case, so that a message left from the case before cannot satisfy
        // the checks.
        std::string error;
        EXPECT_TRUE(NPOIExcelReader::ParseDic(c.file.string(), 2, &error).empty()) << c.file;
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Rich text nested far deeper than a sheet tool writes is still read, run by run, in
// order and without the hints (reading it once recursed until the stack gave out).
TEST(ExcelReaderTest, DeeplyNestedRichTextIsReadInOrder) {
    TempDir dir;
    const fs::path book = fs::path(dir.Path()) / "deep.xlsx";
    Parts parts = Workbook();
    const int depth = 200000;
    std::string deep = "<si><r><t>Mu</t></r>";
    for (int i = 0; i < depth; ++i) deep += "<r>";
    // The rPh element holds a reading hint and must not add to the text: the runs give Mu, si and
    // c, which join to Music.
    deep += "<rPh><t>hint</t></rPh><t>si</t>";
    for (int i = 0; i < depth; ++i) deep += "</r>";
    deep += "<r><t>c</t></r></si>";
    // The deep text takes the place of the fourth shared text, so index 3, which cell B3 points
    // to, still finds it.
    parts[2].second.replace(parts[2].second.find("<si><r><t>Mu</t></r><r><t>sic</t></r></si>"),
                            std::string("<si><r><t>Mu</t></r><r><t>sic</t></r></si>").size(), deep);
    WriteZip(book, parts);
    std::string error;
    const auto rows = NPOIExcelReader::ParseDic(book.string(), 2, &error);
    EXPECT_EQ(error, "");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].at("en"), "Music");
}

TEST(ExcelReaderTest, TheLevelToolWritesAStringTablePerLanguage) {
    TempDir dir;
    const fs::path book = fs::path(dir.Path()) / "texts.xlsx";
    WriteZip(book, Workbook());
    const fs::path out = fs::path(dir.Path()) / "tables";
    const ProgramRun run = RunTool("import-strings " + book.string() + " --out " + out.string());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // A text without a translation is kept as an entry with an empty text, so both languages list
    // the same names.
    EXPECT_EQ(ReadAll(out / "strings-de.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Resources>\n"
              "  <string name=\"music\" text=\"Musik\" />\n  <string name=\"score\" text=\"\" />\n"
              "</Resources>\n");
    EXPECT_NE(ReadAll(out / "strings-en.xml").find("text=\"Music\""), std::string::npos);
    const fs::path cut = fs::path(dir.Path()) / "cut.xlsx";
    // The tables folder already holds good output here; the cut workbook must still end in exit
    // code 2 and be named.
    WriteAll(cut, ReadAll(book).substr(0, 200));
    const ProgramRun bad = RunTool("import-strings " + cut.string() + " --out " + out.string());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find(cut.string()), std::string::npos) << bad.out;
}

}  // namespace
