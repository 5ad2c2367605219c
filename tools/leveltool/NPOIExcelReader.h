#pragma once
#include <map>
#include <string>
#include <vector>

// Reads the first sheet of an .xlsx workbook (a zip of XML parts) through minizip and
// pugixml. Rows are counted from 0, as the sheet tools count them.
class NPOIExcelReader {
public:
    using Row = std::vector<std::string>;
    using DicRow = std::map<std::string, std::string>;

    // Every row of the first sheet by its number, cells by column (missing cells are
    // empty). False with `error` naming the file when it is missing, not an .xlsx or
    // broken (a truncated file among them).
    static bool ReadFirstSheet(const std::string& path, std::vector<Row>& rows, std::string& error);

    // Row 1 names the columns; from `beginParseRow` on, one map of column name to cell
    // text per row, up to the first row whose first cell is empty. A file that cannot
    // be read gives an empty result and its error in `error`.
    static std::vector<DicRow> ParseDic(const std::string& path, int beginParseRow,
                                        std::string* error = nullptr);
    // The first `colCount` cell texts of each such row.
    static std::vector<Row> Parse(const std::string& path, int beginParseRow, int colCount,
                                  std::string* error = nullptr);
};

// Turns a sheet of texts into the game's string tables: row 1 holds "name" and one
// column per language code, each later row a tag and its texts. Writes
// "strings-<code>.xml" per language into `outDir`. False with `error` on a bad sheet.
bool ImportStringSheet(const std::string& sheetPath, const std::string& outDir, std::string& error,
                       std::vector<std::string>* written = nullptr);
