/*
 * Reads the first sheet of an .xlsx workbook into rows of strings, and turns a sheet of texts into
 * one XML file per language. ReadFirstSheet does the decoding: it unzips the parts it needs,
 * follows the workbook's relations to the sheet and resolves shared strings. ParseDic and Parse
 * shape its rows into keyed entries or fixed-width rows, and ImportStringSheet checks the header
 * row before it writes anything. No state is kept between calls, so each one opens the workbook
 * anew.
 */
#include "tools/leveltool/NPOIExcelReader.h"

#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>

namespace {

namespace fs = std::filesystem;

// The archive, closed on every way out.
class Archive {
public:
    explicit Archive(const std::string& path) : _zip(unzOpen64(path.c_str())) {}
    ~Archive() {
        if (_zip) unzClose(_zip);
    }
    // A copy would close the same zip handle a second time.
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    bool IsOpen() const { return _zip != nullptr; }

    enum class Read { Ok, Missing, Broken };
    // One part, whole; Broken when it cannot be read to its end with a good checksum.
    Read Part(const std::string& name, std::string& out) const {
        // The 1 asks for a case-sensitive match of the part's name.
        if (unzLocateFile(_zip, name.c_str(), 1) != UNZ_OK) return Read::Missing;
        if (unzOpenCurrentFile(_zip) != UNZ_OK) return Read::Broken;
        out.clear();
        char buffer[16384];
        int n = 0;
        // The read returns the bytes copied, 0 at the end and a negative code on failure, so n
        // still tells a full read from a broken one after the loop.
        while ((n = unzReadCurrentFile(_zip, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        const int closed = unzCloseCurrentFile(_zip);  // a bad checksum shows here
        return n == 0 && closed == UNZ_OK ? Read::Ok : Read::Broken;
    }

private:
    unzFile _zip;
};

// "BC12" -> 54, the 0-based column of its letters; -1 without letters.
int ColumnOf(const char* ref) {
    int col = 0;
    bool any = false;
    for (; *ref >= 'A' && *ref <= 'Z'; ++ref) {
        col = col * 26 + (*ref - 'A' + 1);
        any = true;
        // Checked at each letter, so a long run of letters cannot overflow col. XFD, which comes
        // to exactly 16384, still passes.
        if (col > 16384) return -1;  // past the last column a sheet can have
    }
    return any ? col - 1 : -1;
}

// A rich text's runs joined: every <t> below the node, in document order. A walk, not
// a recursion: a sheet of 2 KB can nest elements a hundred thousand deep (the fuzzer's
// stack overflow).
void AppendText(const pugi::xml_node& node, std::string& out) {
    pugi::xml_node n = node.first_child();
    while (n) {
        if (std::strcmp(n.name(), "t") == 0) {
            out += n.text().as_string();
        } else if (std::strcmp(n.name(), "rPh") != 0 && n.first_child()) {
            n = n.first_child();  // phonetic hints (rPh) are not text
            continue;
        }
        while (n != node && !n.next_sibling()) n = n.parent();
        // The climb ends at the starting node itself, so the siblings of that node are never read.
        if (n == node) break;
        n = n.next_sibling();
    }
}

// The prefix of the relation attribute is the file's own choice, so any "x:id" form is accepted as
// well as a plain "id". The comparison is case-sensitive, which keeps sheetId from matching.
const char* RelationId(const pugi::xml_node& sheet) {
    for (pugi::xml_attribute a : sheet.attributes()) {
        const std::string name = a.name();
        if (name == "id" || (name.size() > 3 && name.compare(name.size() - 3, 3, ":id") == 0))
            return a.value();
    }
    return "";
}

// Returns false so that a caller can report and leave in one statement.
bool Fail(std::string& error, const std::string& path, const std::string& why) {
    error = path + ": " + why;
    return false;
}

}  // namespace

// Each row is as long as its last cell needs, so rows can differ in length. On failure rows may
// hold what was read up to that point, so use it only when the result is true.
bool NPOIExcelReader::ReadFirstSheet(const std::string& path, std::vector<Row>& rows,
                                     std::string& error) {
    rows.clear();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "Excel文件不存在：" + path;
        return false;
    }
    Archive zip(path);
    if (!zip.IsOpen())
        return Fail(error, path, "not an .xlsx workbook (not a zip archive, or cut short)");
    std::string workbookXml, relsXml, sheetXml, stringsXml;
    if (zip.Part("xl/workbook.xml", workbookXml) != Archive::Read::Ok)
        return Fail(error, path, "not an .xlsx workbook (no readable xl/workbook.xml)");
    pugi::xml_document workbook, rels, sheet, strings;
    if (!workbook.load_buffer(workbookXml.data(), workbookXml.size()))
        return Fail(error, path, "xl/workbook.xml is not well-formed");
    const pugi::xml_node first = workbook.child("workbook").child("sheets").child("sheet");
    if (!first) return Fail(error, path, "the workbook has no sheet");
    // The first sheet's part, through the workbook's relations; sheet1 when they are missing.
    std::string target = "xl/worksheets/sheet1.xml";
    // Relations that are missing, damaged or without a matching id leave target at its default
    // instead of failing the read.
    if (zip.Part("xl/_rels/workbook.xml.rels", relsXml) == Archive::Read::Ok &&
        rels.load_buffer(relsXml.data(), relsXml.size())) {
        const std::string id = RelationId(first);
        for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
            if (id != r.attribute("Id").as_string()) continue;
            const std::string t = r.attribute("Target").as_string();
            // A target with a leading slash counts from the archive's root, where part names carry
            // no slash. Others are relative to xl/, so "worksheets/sheet2.xml" becomes
            // "xl/worksheets/sheet2.xml".
            target = t.rfind("/", 0) == 0 ? t.substr(1) : "xl/" + t;
        }
    }
    if (zip.Part(target, sheetXml) != Archive::Read::Ok)
        return Fail(error, path, "its first sheet (" + target + ") cannot be read");
    if (!sheet.load_buffer(sheetXml.data(), sheetXml.size()))
        return Fail(error, path, target + " is not well-formed");
    std::vector<std::string> shared;
    switch (zip.Part("xl/sharedStrings.xml", stringsXml)) {
        // A workbook without shared texts may lack this part. A cell that refers to one anyway is
        // refused further down.
        case Archive::Read::Missing:
            break;
        case Archive::Read::Broken:
            return Fail(error, path, "xl/sharedStrings.xml cannot be read");
        case Archive::Read::Ok:
            if (!strings.load_buffer(stringsXml.data(), stringsXml.size()))
                return Fail(error, path, "xl/sharedStrings.xml is not well-formed");
            for (pugi::xml_node si : strings.child("sst").children("si")) {
                // An entry is added even when its text turns out empty, because cells refer to
                // these by position.
                shared.emplace_back();
                AppendText(si, shared.back());
            }
            break;
    }
    constexpr int kMaxRows = 1048576;  // the most a sheet can hold
    int nextRow = 0;
    for (pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row")) {
        // A row without a number follows the one before it.
        const int number = row.attribute("r").as_int(nextRow + 1);  // 1-based in the file
        if (number < 1 || number > kMaxRows || number <= nextRow)
            return Fail(error, path, "row number " + std::to_string(number) + " out of order");
        nextRow = number;
        // Rows the file leaves out become empty ones, so an index in rows is always the sheet's
        // row number less one. Row 5 straight after row 2 makes rows[2] and rows[3] empty. The
        // strict order checked above ensures that back() is a new row.
        rows.resize(static_cast<std::size_t>(number));
        Row& cells = rows.back();
        int nextCol = 0;
        for (pugi::xml_node c : row.children("c")) {
            const char* ref = c.attribute("r").as_string();
            // A cell without a reference sits right after the previous cell, so one that follows
            // C2 lands in column D.
            const int col = *ref ? ColumnOf(ref) : nextCol;
            if (col < 0) return Fail(error, path, std::string("bad cell reference '") + ref + "'");
            nextCol = col + 1;
            const std::string type = c.attribute("t").as_string();
            std::string text;
            if (type == "s") {
                // The fallback of -1 makes a cell without a value fail the range check instead of
                // picking the first text.
                const long index = c.child("v").text().as_llong(-1);
                if (index < 0 || static_cast<std::size_t>(index) >= shared.size())
                    return Fail(error, path, std::string("cell ") + ref + " names a missing text");
                text = shared[static_cast<std::size_t>(index)];
            } else if (type == "inlineStr") {
                AppendText(c.child("is"), text);
            } else {
                // Other types are taken as stored, so a number arrives as the text written in the
                // file.
                text = c.child("v").text().as_string();
            }
            if (cells.size() <= static_cast<std::size_t>(col))
                cells.resize(static_cast<std::size_t>(col) + 1);
            cells[static_cast<std::size_t>(col)] = std::move(text);
        }
    }
    return true;
}

namespace {
// Lets callers read past the end of a short row. The empty string is static so that the returned
// reference stays valid after the call.
const std::string& Cell(const NPOIExcelReader::Row& row, std::size_t col) {
    static const std::string empty;
    return col < row.size() ? row[col] : empty;
}
}  // namespace

// Keys come from the sheet's second row, and columns without a name are skipped. With the names
// name, en, de, a row holding "ok" and "OK" gives name=ok, en=OK and an empty de. beginParseRow is
// 0-based, and a negative one counts as 0.
std::vector<NPOIExcelReader::DicRow> NPOIExcelReader::ParseDic(const std::string& path,
                                                               int beginParseRow,
                                                               std::string* error) {
    std::vector<Row> rows;
    std::string why;
    std::vector<DicRow> out;
    if (!ReadFirstSheet(path, rows, why)) {
        if (error) *error = why;
        return out;
    }
    const Row names = rows.size() > 1 ? rows[1] : Row{};
    for (std::size_t r = static_cast<std::size_t>(std::max(0, beginParseRow)); r < rows.size();
         ++r) {
        // The first row with an empty first cell ends the table, and rows below it are not read.
        if (Cell(rows[r], 0).empty()) break;
        DicRow entry;
        for (std::size_t c = 0; c < names.size(); ++c)
            if (!names[c].empty()) entry[names[c]] = Cell(rows[r], c);
        out.push_back(std::move(entry));
    }
    return out;
}

// Rows start and end as in ParseDic, but each result has exactly colCount cells: missing ones are
// empty and extra ones are dropped. An empty result can mean a failed read or no rows, and only
// error tells them apart.
std::vector<NPOIExcelReader::Row> NPOIExcelReader::Parse(const std::string& path, int beginParseRow,
                                                         int colCount, std::string* error) {
    std::vector<Row> rows;
    std::string why;
    std::vector<Row> out;
    if (!ReadFirstSheet(path, rows, why)) {
        if (error) *error = why;
        return out;
    }
    for (std::size_t r = static_cast<std::size_t>(std::max(0, beginParseRow)); r < rows.size();
         ++r) {
        if (Cell(rows[r], 0).empty()) break;
        Row cells;
        for (int c = 0; c < colCount; ++c)
            cells.push_back(Cell(rows[r], static_cast<std::size_t>(c)));
        out.push_back(std::move(cells));
    }
    return out;
}

bool ImportStringSheet(const std::string& sheetPath, const std::string& outDir, std::string& error,
                       std::vector<std::string>* written) {
    std::vector<NPOIExcelReader::Row> rows;
    if (!NPOIExcelReader::ReadFirstSheet(sheetPath, rows, error)) return false;
    if (rows.size() < 2 || Cell(rows[1], 0) != "name")
        return Fail(error, sheetPath,
                    "row 2 must start with \"name\" and name a language per column");
    const NPOIExcelReader::Row& header = rows[1];
    std::vector<std::pair<std::size_t, std::string>> languages;
    for (std::size_t c = 1; c < header.size(); ++c) {
        const std::string& code = header[c];
        if (code.empty()) continue;
        // The code becomes part of a file name, so it is limited to two to eight lower-case
        // letters or hyphens. "zh-cn" passes, while "EN" and "e" do not.
        const bool plain =
            code.size() >= 2 && code.size() <= 8 &&
            code.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
        if (!plain)
            return Fail(error, sheetPath,
                        "column " + std::to_string(c + 1) + ": '" + code +
                            "' is not a language code (lower-case letters)");
        languages.emplace_back(c, code);
    }
    if (languages.empty()) return Fail(error, sheetPath, "row 2 names no language");
    // The 2 is a 0-based index, so the texts start at the sheet's third row, below the header.
    const std::vector<NPOIExcelReader::DicRow> entries = NPOIExcelReader::ParseDic(sheetPath, 2);
    if (entries.empty()) return Fail(error, sheetPath, "no texts from row 3 on");
    std::error_code ec;
    // The outcome in ec is not looked at, since a folder that could not be made shows up when the
    // first file is saved.
    fs::create_directories(outDir, ec);
    for (const auto& [col, code] : languages) {
        pugi::xml_document doc;
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        pugi::xml_node root = doc.append_child("Resources");
        for (const auto& entry : entries) {
            pugi::xml_node s = root.append_child("string");
            // The header check above guarantees a "name" column, so each entry has this key.
            s.append_attribute("name") = entry.at("name").c_str();
            auto it = entry.find(code);
            s.append_attribute("text") = it == entry.end() ? "" : it->second.c_str();
        }
        const fs::path file = fs::path(outDir) / ("strings-" + code + ".xml");
        // Files are saved one language at a time, so a failure here leaves the earlier ones on
        // disk, and written lists exactly those.
        if (!doc.save_file(file.c_str(), "  ", pugi::format_default, pugi::encoding_utf8))
            return Fail(error, file.string(), "cannot be written");
        if (written) written->push_back(file.string());
    }
    return true;
}
