/*
 * Holds typed settings (int, float or string) in memory, in an overlay whose changes hide a base
 * store, and in an SQLite file. The SQLite store loads its table into a cache when opened, answers
 * reads from that cache, and sends changes to the cache first and then to the file. Opening runs
 * in stages: a normal open with an integrity check, then a temporary copy if the file cannot be
 * written, then a salvage that reads rows straight from the page bytes if it is damaged. When
 * writing fails, the store keeps serving its cache and reports why nothing is being saved.
 */
#include "engine/SettingsStore.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "engine/LogSink.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Absent keys and values of another type look the same to the caller: both give nothing. There is
// no conversion, so GetFloat on a key stored as the int 3 does not give 3.0.
template <class T>
std::optional<T> Lookup(const std::unordered_map<std::string, SettingValue>& map,
                        const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}
}  // namespace

std::optional<std::int32_t> MemorySettingsStore::GetInt(const std::string& key) const {
    return Lookup<std::int32_t>(_values, key);
}
std::optional<float> MemorySettingsStore::GetFloat(const std::string& key) const {
    return Lookup<float>(_values, key);
}
std::optional<std::string> MemorySettingsStore::GetString(const std::string& key) const {
    return Lookup<std::string>(_values, key);
}

// ---- overlay ------------------------------------------------------------------

const SettingValue* OverlaySettingsStore::Find(const std::string& key, bool& shadowed) const {
    // The result and `shadowed` together tell three cases apart. Not shadowed means ask the base.
    // Shadowed with a value means this run set the key. Shadowed with null means the key was
    // deleted, or hidden by DeleteAll, and the base must not be asked.
    auto it = _changes.find(key);
    shadowed = it != _changes.end() || _cleared;
    return it != _changes.end() && it->second ? &*it->second : nullptr;
}

// A key deleted in the overlay is reported as missing even if the base still has it.
bool OverlaySettingsStore::HasKey(const std::string& key) const {
    bool shadowed = false;
    const SettingValue* v = Find(key, shadowed);
    return shadowed ? v != nullptr : _base->HasKey(key);
}

std::optional<std::int32_t> OverlaySettingsStore::GetInt(const std::string& key) const {
    bool shadowed = false;
    const SettingValue* v = Find(key, shadowed);
    if (!shadowed) return _base->GetInt(key);
    // A value of another type set in this run still hides the base: the answer is nothing, not the
    // base's older value.
    if (auto* i = v ? std::get_if<std::int32_t>(v) : nullptr) return *i;
    return std::nullopt;
}

std::optional<float> OverlaySettingsStore::GetFloat(const std::string& key) const {
    bool shadowed = false;
    const SettingValue* v = Find(key, shadowed);
    if (!shadowed) return _base->GetFloat(key);
    if (auto* f = v ? std::get_if<float>(v) : nullptr) return *f;
    return std::nullopt;
}

std::optional<std::string> OverlaySettingsStore::GetString(const std::string& key) const {
    bool shadowed = false;
    const SettingValue* v = Find(key, shadowed);
    if (!shadowed) return _base->GetString(key);
    if (auto* t = v ? std::get_if<std::string>(v) : nullptr) return *t;
    return std::nullopt;
}

// The base is left untouched. Dropping the changes is enough because `_cleared` makes Find report
// every key as shadowed from then on, and keys set later go on top of that.
void OverlaySettingsStore::DeleteAll() {
    _changes.clear();
    _cleared = true;
}

// Entries without a value are deletions and add nothing to `n`. Example: the base has a, b and c,
// and this run set a and d and deleted b. Then n is 2 (a, d), the base adds 3, and 2 is taken off
// for a and b, which leaves 3: a, c and d.
std::size_t OverlaySettingsStore::Count() const {
    std::size_t n = 0;
    for (const auto& [key, v] : _changes) n += v.has_value();
    if (_cleared) return n;
    // Keys of the base that this run neither set nor deleted.
    return n + _base->Count() -
           static_cast<std::size_t>(
               std::count_if(_changes.begin(), _changes.end(),
                             [&](const auto& c) { return _base->HasKey(c.first); }));
}

// ---- SQLite -------------------------------------------------------------------

namespace {
// These numbers are stored in the `kind` column and are also matched by DecodeRow, so changing
// them would make existing files read back as the wrong types.
enum Kind { kInt = 0, kFloat = 1, kString = 2 };

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// What one attempt to open the file found.
struct Attempt {
    // Set only when every check passed; the receiver then owns the connection and has to close it.
    // On failure it stays null and the connection is already closed.
    sqlite3* db = nullptr;
    int code = SQLITE_OK;  // primary result code of the step that failed
    std::string error;
    bool damaged = false;  // SQLite read the file and found it broken
};

// Expects a primary code. Callers holding an extended code must mask it with 0xff first, or a
// damaged file would pass for one that merely cannot be opened.
bool IsDamage(int code) {
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

Attempt OpenAndCheck(const fs::path& file, const char* vfs) {
    Attempt a;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(
        file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, vfs);
    // Collects code and message before closing, since both come from the connection. Damage is
    // judged from the code passed in, not from `a.code`, which may have been replaced by
    // SQLITE_READONLY. Even a failed open can leave a handle that needs closing; closing null does
    // nothing.
    auto failed = [&](int code) {
        // A file the process may not write is opened read-only; what fails then (its
        // lock, say) is only a symptom.
        a.code = db && sqlite3_db_readonly(db, "main") == 1 ? SQLITE_READONLY : code;
        a.error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        a.damaged = IsDamage(code & 0xff);
        sqlite3_close(db);
        return a;
    };
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_busy_timeout(db, 500);
    // NORMAL in WAL mode: a commit survives the process being killed; only a power
    // cut can lose the newest commits, and never corrupts the file.
    // Exclusive locking: one game process owns its settings, and skipping the shared
    // lock index makes each committed write about a third cheaper.
    if (!Exec(db, "PRAGMA locking_mode=EXCLUSIVE;") || !Exec(db, "PRAGMA journal_mode=WAL;") ||
        !Exec(db, "PRAGMA synchronous=NORMAL;") ||
        !Exec(db,
              "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
              "NULL, value)"))
        return failed(sqlite3_extended_errcode(db));
    // A healthy database answers with the single row "ok", so reading the first row is enough.
    // Anything else is the first problem found, which goes into the error text.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK)
        return failed(sqlite3_extended_errcode(db));
    std::string verdict;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // one log line
    sqlite3_finalize(st);
    // The check can itself fail to run, for example on a read error. That goes through `failed` to
    // be classified by its code, while a bad verdict below is treated as corruption outright.
    if (rc != SQLITE_ROW) return failed(sqlite3_extended_errcode(db));
    if (verdict != "ok") {
        a.code = SQLITE_CORRUPT;
        a.error = "integrity check failed: " + verdict;
        a.damaged = true;
        sqlite3_close(db);
        return a;
    }
    a.db = db;
    return a;
}

// Why writes cannot reach the file, for the player.
std::string NotSavingBecause(int code) {
    // These extended codes share the low byte of SQLITE_READONLY, so they must be tested before
    // the switch masks it. SQLITE_READONLY_DIRECTORY is 1544, and 1544 & 0xff is 8, which would
    // blame the file instead of its folder.
    if (code == SQLITE_READONLY_DIRECTORY || code == SQLITE_READONLY_CANTINIT ||
        code == SQLITE_READONLY_CANTLOCK)
        return "Not saving this run: the save folder cannot be written";
    switch (code & 0xff) {
        case SQLITE_FULL:
            return "Not saving this run: the disk is full";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "Not saving this run: another running game holds the save";
        case SQLITE_READONLY:
            return "Not saving this run: the save file is read-only";
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return "Not saving this run: the save folder cannot be written";
        default:
            return "Not saving this run: the disk refused to write the save";
    }
}

// Adds rows to `out` as it goes, so after a false return the map may be partly filled and should
// be dropped. Success means the statement ran to SQLITE_DONE; a corrupt page met halfway ends the
// loop with another code.
bool ReadRows(sqlite3* db, std::unordered_map<std::string, SettingValue>& out) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings", -1, &st, nullptr) !=
        SQLITE_OK)
        return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st, 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "");
        switch (sqlite3_column_int(st, 1)) {
            case kInt:
                out[key] = static_cast<std::int32_t>(sqlite3_column_int64(st, 2));
                break;
            case kFloat:
                out[key] = static_cast<float>(sqlite3_column_double(st, 2));
                break;
            default: {
                // The text is fetched before its byte count, because the fetch may convert the
                // value and the count must describe the converted form. Using the count also keeps
                // strings with embedded zero bytes whole.
                const unsigned char* txt = sqlite3_column_text(st, 2);
                int len = sqlite3_column_bytes(st, 2);
                out[key] = std::string(txt ? reinterpret_cast<const char*>(txt) : "",
                                       static_cast<std::size_t>(len));
            }
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// The values of a file that cannot be opened for writing (read-only, in a read-only
// folder, held by another game), read from a copy in the temporary folder so that
// nothing is asked of the file's own folder. `damaged` when the copy cannot be read.
std::optional<std::unordered_map<std::string, SettingValue>> ReadCopy(const fs::path& file,
                                                                      bool& damaged) {
    // Three outcomes matter to Open: values (an empty map if there is no file), nothing with
    // `damaged` set, which leads to salvage, and nothing without it, when the copy could not be
    // made and the game plays on with no stored values.
    damaged = false;
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::unordered_map<std::string, SettingValue>{};
    std::string pattern = (fs::temp_directory_path(ec) / "lineholds-settings-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer, so `dir` must be taken from `pattern` after the
    // call.
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    const fs::path dir = pattern;
    std::optional<std::unordered_map<std::string, SettingValue>> values;
    const fs::path copy = dir / "settings.db";
    // The copies are ours to write, whatever the modes of the originals.
    const auto writable = fs::perms::owner_read | fs::perms::owner_write;
    bool copied = fs::copy_file(file, copy, ec);
    if (copied) fs::permissions(copy, writable, ec);
    // Recent commits may still be in the write-ahead log only. The log's copy must be named after
    // the copied database plus "-wal", or SQLite would not find it and those values would be
    // missing.
    fs::path wal = file;
    wal += "-wal";
    if (copied && fs::exists(wal, ec)) {
        fs::path walCopy = copy;
        walCopy += "-wal";
        if (fs::copy_file(wal, walCopy, ec)) fs::permissions(walCopy, writable, ec);
    }
    if (copied) {
        // The copy is opened for writing so that SQLite can replay the log into it, which may be
        // impossible beside the original. A null VFS means the platform's default one.
        Attempt a = OpenAndCheck(copy, nullptr);
        if (a.db) {
            std::unordered_map<std::string, SettingValue> rows;
            if (ReadRows(a.db, rows)) {
                values = std::move(rows);
            } else {
                damaged = true;
            }
            sqlite3_close(a.db);
        } else {
            damaged = a.damaged;
        }
    }
    fs::remove_all(dir, ec);
    return values;
}

// ---- salvage: rows read straight from the pages ------------------------------

std::uint32_t Be(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// SQLite's variable-length integer at `at`; false when it runs past `end`.
bool Varint(const std::string& b, std::size_t& at, std::size_t end, std::uint64_t& out) {
    // Seven bits are taken from each of the first eight bytes, whose high bit says that more
    // follow; a ninth byte gives all eight bits, making 64. Example: 0x81 0x00 gives 1, then 1 *
    // 128 + 0 = 128. `at` is left just past the number.
    out = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return false;
        const auto c = static_cast<unsigned char>(b[at++]);
        if (i == 8) {
            out = (out << 8) | c;
            return true;
        }
        out = (out << 7) | (c & 0x7f);
        if (!(c & 0x80)) return true;
    }
    return true;
}

// The pages of a file and its write-ahead log: a committed frame of the log is the
// newer copy of its page.
struct PageImage {
    // Page numbers start at 1, and 0 means "no page" in the file format. Pages in the log win over
    // the file, and may lie beyond its end when the log has not been copied back yet.
    std::string file;
    std::size_t pageSize = 4096;
    std::size_t usable = 4096;
    std::map<std::uint32_t, std::string> walPages;
    std::uint32_t Count() const { return static_cast<std::uint32_t>(file.size() / pageSize); }
    std::optional<std::string> Page(std::uint32_t n) const {
        if (n == 0) return std::nullopt;
        if (auto it = walPages.find(n); it != walPages.end()) return it->second;
        const std::size_t at = static_cast<std::size_t>(n - 1) * pageSize;
        // A page cut off by the end of the file is treated as missing, so callers can rely on
        // getting a full page.
        if (at + pageSize > file.size()) return std::nullopt;
        return file.substr(at, pageSize);
    }
};

// A missing or unreadable file gives an empty string, which the size checks in LoadPages then pass
// over.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

PageImage LoadPages(const fs::path& file) {
    PageImage img;
    img.file = ReadBytes(file);
    if (img.file.size() >= 100 &&
        img.file.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0) {
        // The two-byte field cannot hold 65536, so the format writes it as 1. A size that is not a
        // power of two from 512 to 65536 is ignored and the default of 4096 stays, so a damaged
        // header does not stop the salvage.
        std::size_t size = Be(img.file, 16, 2);
        if (size == 1) size = 65536;
        if (size >= 512 && size <= 65536 && (size & (size - 1)) == 0) img.pageSize = size;
        // Bytes reserved at the end of each page hold no row data, and the payload arithmetic in
        // CellPayload depends on the size without them.
        const std::size_t reserved = static_cast<unsigned char>(img.file[20]);
        img.usable = reserved < img.pageSize - 480 ? img.pageSize - reserved : img.pageSize;
    }
    fs::path walPath = file;
    walPath += "-wal";
    const std::string wal = ReadBytes(walPath);
    // The mask drops the lowest bit, so both forms of the log's magic number match. A log with
    // another page size is ignored, because its frames would be cut at the wrong places.
    if (wal.size() >= 32 && (Be(wal, 0, 4) & 0xfffffffe) == 0x377f0682 &&
        Be(wal, 8, 4) == img.pageSize) {
        const std::uint32_t salt1 = Be(wal, 16, 4), salt2 = Be(wal, 20, 4);
        // Frames wait here until one that ends a transaction arrives. Those left over at the end
        // belong to an unfinished transaction and are dropped, as SQLite would do. A later frame
        // for the same page replaces the earlier one.
        std::map<std::uint32_t, std::string> pending;
        for (std::size_t at = 32; at + 24 + img.pageSize <= wal.size(); at += 24 + img.pageSize) {
            if (Be(wal, at + 8, 4) != salt1 || Be(wal, at + 12, 4) != salt2)
                break;  // left from an older log
            pending[Be(wal, at, 4)] = wal.substr(at + 24, img.pageSize);
            if (Be(wal, at + 4, 4) != 0) {  // a commit: what came before it counts
                for (auto& [n, page] : pending) img.walPages[n] = std::move(page);
                pending.clear();
            }
        }
    }
    return img;
}

// The payload of the cell at `at` of a table leaf page, following its overflow pages.
std::optional<std::string> CellPayload(const PageImage& img, const std::string& page,
                                       std::size_t at) {
    std::uint64_t size = 0, rowid = 0;
    if (!Varint(page, at, page.size(), size) || !Varint(page, at, page.size(), rowid))
        return std::nullopt;
    // These limits must match SQLite's own formula, or the split between page and overflow falls
    // in the wrong place. With 4096 usable bytes they are 4061 and 489. A payload of 5000 gives k
    // = 489 + 4511 % 4092 = 908, so 908 bytes are local and the other 4092 fill one overflow page.
    // For 4500, k is 4500, above 4061, so 489 stay local.
    const std::size_t u = img.usable, maxLocal = u - 35, minLocal = (u - 12) * 32 / 255 - 23;
    if (size > (1u << 24)) return std::nullopt;  // no setting is that long; a broken cell
    std::size_t local = size;
    if (size > maxLocal) {
        const std::size_t k = minLocal + (size - minLocal) % (u - 4);
        local = k <= maxLocal ? k : minLocal;
    }
    if (at + local > page.size()) return std::nullopt;
    std::string payload = page.substr(at, local);
    if (local < size) {
        if (at + local + 4 > page.size()) return std::nullopt;
        std::uint32_t next = Be(page, at + local, 4);
        // An overflow page starts with the number of the next one, 0 for the last, and then holds
        // up to u - 4 payload bytes. The hop limit bounds the walk through a damaged chain; a
        // chain that ends early gives nothing rather than a shortened value.
        for (int hops = 0; payload.size() < size && next != 0 && hops < 100000; ++hops) {
            auto over = img.Page(next);
            if (!over) return std::nullopt;
            next = Be(*over, 0, 4);
            payload += over->substr(4, std::min<std::size_t>(u - 4, size - payload.size()));
        }
        if (payload.size() < size) return std::nullopt;
    }
    return payload;
}

// A row of the settings table (key text, kind 0..2, value of that kind), or nothing.
std::optional<std::pair<std::string, SettingValue>> DecodeRow(const std::string& rec) {
    std::size_t at = 0;
    std::uint64_t headerSize = 0;
    if (!Varint(rec, at, rec.size(), headerSize) || headerSize > rec.size()) return std::nullopt;
    std::vector<std::uint64_t> types;
    while (at < headerSize) {
        std::uint64_t t = 0;
        if (!Varint(rec, at, headerSize, t)) return std::nullopt;
        types.push_back(t);
    }
    // Three columns set the settings table apart from SQLite's own schema table on page 1, whose
    // rows have five.
    if (types.size() != 3) return std::nullopt;
    std::size_t body = headerSize;
    auto length = [](std::uint64_t t) -> std::size_t {
        static constexpr std::size_t ints[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
        if (t < 10) return ints[t];
        return t >= 12 ? static_cast<std::size_t>((t - 12) / 2) : 0;
    };
    // Types 8 and 9 stand for 0 and 1 and have no body bytes, so they must return before
    // `rec[from]` is read. For the others the top bit of the first byte decides the fill: a single
    // 0xff starts from all ones and becomes -1.
    auto integer = [&](std::uint64_t t, std::size_t from) -> std::int64_t {
        if (t == 8) return 0;
        if (t == 9) return 1;
        const std::size_t n = length(t);
        std::uint64_t v = static_cast<unsigned char>(rec[from]) & 0x80 ? ~std::uint64_t{0} : 0;
        for (std::size_t i = 0; i < n; ++i)
            v = (v << 8) | static_cast<unsigned char>(rec[from + i]);
        return static_cast<std::int64_t>(v);
    };
    std::size_t pos[3];
    for (int c = 0; c < 3; ++c) {
        pos[c] = body;
        body += length(types[static_cast<std::size_t>(c)]);
    }
    // Must come before any body is read: `integer` indexes the record without checking, and a cut
    // string would otherwise pass as a whole one.
    if (body > rec.size()) return std::nullopt;
    const auto isInt = [](std::uint64_t t) { return (t >= 1 && t <= 6) || t == 8 || t == 9; };
    if (types[0] < 13 || types[0] % 2 == 0 || !isInt(types[1])) return std::nullopt;
    std::string key = rec.substr(pos[0], length(types[0]));
    const std::int64_t kind = integer(types[1], pos[1]);
    const std::uint64_t t = types[2];
    if (kind == kInt && isInt(t)) {
        const std::int64_t v = integer(t, pos[2]);
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return std::make_pair(std::move(key), SettingValue(static_cast<std::int32_t>(v)));
    }
    // ReadRows gets its floats through SQLite; here the eight bytes are the IEEE double itself.
    // They are gathered as an integer and then copied bit for bit, since a cast would convert the
    // number instead.
    if (kind == kFloat && t == 7) {
        const std::uint64_t bits = static_cast<std::uint64_t>(integer(t, pos[2]));
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return std::make_pair(std::move(key), SettingValue(static_cast<float>(d)));
    }
    if (kind == kString && t >= 13 && t % 2 == 1)
        return std::make_pair(std::move(key), SettingValue(rec.substr(pos[2], length(t))));
    return std::nullopt;
}

// Every row of the settings table still readable in the file's table leaf pages,
// whatever became of the pages that lead to them. Pages on the free list hold rows
// already gone and are passed over.
std::unordered_map<std::string, SettingValue> SalvageRows(const fs::path& file) {
    const PageImage img = LoadPages(file);
    // Free pages are collected first because their old bytes can still look like valid rows, and
    // reading them would bring deleted settings back.
    std::set<std::uint32_t> free;
    if (auto first = img.Page(1); first && first->size() >= 40) {
        std::uint32_t trunk = Be(*first, 32, 4);
        // Each trunk page holds the next trunk's number, a count, and then that many free page
        // numbers. A trunk seen before ends the walk, so a chain that loops cannot hang it.
        for (int hops = 0; trunk != 0 && hops < 100000 && free.insert(trunk).second; ++hops) {
            auto page = img.Page(trunk);
            if (!page) break;
            // The count may be garbage, so it is capped at what fits: (4096 - 8) / 4 = 1022
            // entries for a full 4096-byte page.
            const std::uint32_t leaves = std::min<std::uint32_t>(
                Be(*page, 4, 4), static_cast<std::uint32_t>((img.usable - 8) / 4));
            for (std::uint32_t i = 0; i < leaves; ++i) free.insert(Be(*page, 8 + 4 * i, 4));
            trunk = Be(*page, 0, 4);
        }
    }
    std::unordered_map<std::string, SettingValue> rows;
    std::uint32_t last = img.Count();
    // Pages that exist only in the log can have higher numbers than the file holds, and would be
    // missed if the scan stopped at the file's end.
    if (!img.walPages.empty()) last = std::max(last, img.walPages.rbegin()->first);
    for (std::uint32_t n = 1; n <= last; ++n) {
        if (free.count(n)) continue;
        auto page = img.Page(n);
        if (!page) continue;
        // On page 1 the b-tree header comes after the 100-byte file header. Cell offsets still
        // count from the start of the page, so `h` is not added to `at`.
        const std::size_t h = n == 1 ? 100 : 0;
        if (page->size() < h + 8 || static_cast<unsigned char>((*page)[h]) != 0x0d) continue;
        const std::uint32_t cells = Be(*page, h + 3, 2);
        for (std::uint32_t c = 0; c < cells && h + 8 + 2 * c + 2 <= page->size(); ++c) {
            const std::size_t at = Be(*page, h + 8 + 2 * c, 2);
            if (at < h + 8 || at >= page->size()) continue;
            auto payload = CellPayload(img, *page, at);
            if (!payload) continue;
            // emplace keeps the row found first, so if a key turns up twice the one on the lower
            // page number wins.
            if (auto row = DecodeRow(*payload))
                rows.emplace(std::move(row->first), std::move(row->second));
        }
    }
    return rows;
}

fs::path Sibling(const fs::path& file, const char* suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}
}  // namespace

// Always returns a store, even when nothing can be read or written. The caller learns the result
// from the store's health and problem text rather than from a null pointer.
std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::Open(const fs::path& file, LogSink& log,
                                                               const std::string& timeStamp,
                                                               const SettingsOpenOptions& options) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const char* vfs = options.vfs.empty() ? nullptr : options.vfs.c_str();
    // A file of no bytes (and no journal to replay) holds no save at all: the disk lost
    // it or a copy was cut short. SQLite would take it for a new one without a word.
    const auto noBytes = [&](const fs::path& p) {
        return !fs::exists(p, ec) || fs::file_size(p, ec) == 0;
    };
    // Worked out before OpenAndCheck, which creates the table and so gives the file content. A
    // missing file is not a regular file, so a first run is not reported as a lost save.
    const bool emptyFile =
        fs::is_regular_file(file, ec) && noBytes(file) && noBytes(Sibling(file, "-wal"));
    Attempt a = OpenAndCheck(file, vfs);
    if (a.db) {
        std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(a.db, file, log));
        if (store->Prepare() && store->LoadAll()) {
            if (sqlite3_db_readonly(a.db, "main") == 1) {
                // SQLite opened a file it may not write read-only, as the platform does.
                store->StopSaving(SQLITE_READONLY, "open");
            } else if (emptyFile) {
                store->_problem = "The save file was empty: started anew";
                log.Write(LogType::Warning, "Settings file " + file.string() +
                                                " was empty (0 bytes); started a new save");
            }
            return store;
        }
        // The integrity check passed but the rows did not load, so this is handled as damage.
        // Resetting the store closes the connection before the file is salvaged and moved.
        a.damaged = true;
        a.code = SQLITE_CORRUPT;
        a.error = "rows that cannot be read";
        store.reset();
    }
    // Builds a store with no database: reads and changes work on the cache, and nothing reaches
    // the disk for this run.
    auto readOnly = [&](std::unordered_map<std::string, SettingValue> values, std::string problem,
                        const std::string& why) {
        std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(nullptr, file, log));
        store->_cache = std::move(values);
        store->_health = SettingsHealth::NotSaving;
        store->_saving = false;
        store->_problem = std::move(problem);
        log.Write(LogType::Error,
                  "Settings file " + file.string() + ": " + why + "; " + store->_problem + " (" +
                      std::to_string(store->_cache.size()) + " stored values kept)");
        return store;
    };
    if (!a.damaged) {
        // Cannot write is not corrupt: read what is there, and play on with it unsaved.
        bool damaged = false;
        auto values = ReadCopy(file, damaged);
        if (values) return readOnly(std::move(*values), NotSavingBecause(a.code), a.error);
        if (!damaged) return readOnly({}, NotSavingBecause(a.code), a.error);
        a.damaged = true;
        a.error += "; the file is damaged too";
    }

    // Damaged: take every value still readable, then move the file aside.
    std::unordered_map<std::string, SettingValue> salvaged = SalvageRows(file);
    fs::path aside = Sibling(file, (".corrupt-" + timeStamp).c_str());
    // Earlier damaged files are not overwritten: if the name is taken, "-1", "-2" and so on are
    // added until one is free.
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = Sibling(file, (".corrupt-" + timeStamp + "-" + std::to_string(n)).c_str());
    fs::rename(file, aside, ec);
    // The main file moves first, so if that fails its companions are still beside it, and the
    // salvaged values are used for this run.
    if (ec) {
        return readOnly(
            std::move(salvaged),
            "The save is damaged and cannot be replaced: kept " + std::to_string(salvaged.size()) +
                " values, not saving this run",
            "damaged (" + a.error + ") and cannot be moved aside (" + ec.message() + ")");
    }
    // The companions must leave too, because SQLite matches a log to a database by name and an old
    // one would sit beside the new file. They take the moved file's name plus the same suffix, so
    // the set still belongs together.
    for (const char* side : {"-wal", "-shm"}) {
        if (fs::exists(Sibling(file, side), ec))
            fs::rename(Sibling(file, side), Sibling(aside, side), ec);
    }
    Attempt fresh = OpenAndCheck(file, vfs);
    std::unique_ptr<SqliteSettingsStore> store;
    if (fresh.db) {
        store.reset(new SqliteSettingsStore(fresh.db, file, log));
        if (!store->Prepare()) store.reset();
    }
    const std::string name = aside.filename().string();
    const std::size_t kept = salvaged.size();
    const std::string happened = kept > 0 ? "The save was damaged: kept " + std::to_string(kept) +
                                                " of its values, moved it to " + name
                                          : "The save could not be read: moved it to " + name;
    if (!store) {
        auto moved = readOnly(std::move(salvaged),
                              happened + "; no new one can be made, not saving this run",
                              "damaged (" + a.error + "), moved to " + aside.string() +
                                  ", and no new file can be made (" + fresh.error + ")");
        moved->_movedTo = aside;
        return moved;
    }
    store->_movedTo = aside;
    // One transaction around all salvaged rows avoids a separate commit for each. Write also fills
    // the new store's cache, so no LoadAll is needed.
    Exec(store->_db, "BEGIN");
    for (auto& [key, value] : salvaged) store->Write(key, value);
    Exec(store->_db, "COMMIT");
    if (!store->Saving()) {
        // The new file refused the salvaged values too: they last this run.
        std::string why = store->_problem;
        // The reason now follows a semicolon, so "Not saving this run" becomes "not saving this
        // run".
        if (!why.empty())
            why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        store->_problem = happened + "; " + why;
    } else if (kept > 0) {
        store->_health = SettingsHealth::Salvaged;
        store->_problem = happened;
    } else {
        store->_health = SettingsHealth::Replaced;
        store->_problem = happened + " and started anew";
    }
    log.Write(LogType::Error,
              "Settings file " + file.string() + " is damaged (" + a.error + "); kept " +
                  std::to_string(kept) + " readable values, moved it to " + aside.string() +
                  (kept > 0 ? " and started a new file with them" : " and starting with defaults"));
    return store;
}

SqliteSettingsStore::SqliteSettingsStore(sqlite3* db, fs::path file, LogSink& log)
    : _db(db), _file(std::move(file)), _log(log) {}

// The statements must be finalized first: sqlite3_close refuses to close a connection that still
// has open ones.
SqliteSettingsStore::~SqliteSettingsStore() {
    sqlite3_finalize(_upsert);
    sqlite3_finalize(_delete);
    sqlite3_close(_db);
}

// Must succeed before the first Write or DeleteKey, which reuse these two statements. The upsert
// replaces both kind and value, so a key can change its type without leaving an old kind behind.
bool SqliteSettingsStore::Prepare() {
    if (sqlite3_prepare_v2(
            _db,
            "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, value=excluded.value",
            -1, &_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(_db, "DELETE FROM settings WHERE key=?1", -1, &_delete, nullptr) !=
            SQLITE_OK) {
        _log.Write(LogType::Error, std::string("Settings database: ") + sqlite3_errmsg(_db));
        return false;
    }
    return true;
}

bool SqliteSettingsStore::LoadAll() {
    return ReadRows(_db, _cache);
}

void SqliteSettingsStore::StopSaving(int code, const std::string& what) {
    // The first failure is the one reported; later calls change nothing, so the message and the
    // callback are not repeated.
    if (!_saving) return;
    _saving = false;
    _health = SettingsHealth::NotSaving;
    _problem = NotSavingBecause(code);
    _log.Write(LogType::Error,
               "Settings file " + _file.string() + ": " + what + " failed (" +
                   (_db ? std::string(sqlite3_errmsg(_db)) : std::string(sqlite3_errstr(code))) +
                   "); " + _problem + ", the stored values are kept");
    if (onProblem) onProblem(_problem);
}

void SqliteSettingsStore::Write(const std::string& key, const SettingValue& value) {
    // The cache is updated before anything that can fail, so the game reads back the new value
    // even when it cannot be saved.
    _cache[key] = value;
    if (!Saving()) return;
    // onWrite is called with false before the statement and with true after it succeeded. If the
    // write fails the second call does not come, and StopSaving reports the problem instead.
    if (onWrite) onWrite(key, &value, false);
    // A statement has to be reset before new values can be bound to it. The reset after the step
    // ends the statement so that it does not stay active between writes.
    sqlite3_reset(_upsert);
    sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(_upsert, 2, kInt);
        sqlite3_bind_int64(_upsert, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(_upsert, 2, kFloat);
        // Every float fits exactly in a double, so the cast back in ReadRows returns the same
        // value.
        sqlite3_bind_double(_upsert, 3, *f);
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_int(_upsert, 2, kString);
        sqlite3_bind_text(_upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(_upsert);
    sqlite3_reset(_upsert);
    if (rc != SQLITE_DONE) {
        StopSaving(rc, "the write of '" + key + "'");
        return;
    }
    if (onWrite) onWrite(key, &value, true);
}

std::optional<std::int32_t> SqliteSettingsStore::GetInt(const std::string& key) const {
    return Lookup<std::int32_t>(_cache, key);
}
std::optional<float> SqliteSettingsStore::GetFloat(const std::string& key) const {
    return Lookup<float>(_cache, key);
}
std::optional<std::string> SqliteSettingsStore::GetString(const std::string& key) const {
    return Lookup<std::string>(_cache, key);
}
void SqliteSettingsStore::SetInt(const std::string& key, std::int32_t value) {
    Write(key, value);
}
void SqliteSettingsStore::SetFloat(const std::string& key, float value) {
    Write(key, value);
}
void SqliteSettingsStore::SetString(const std::string& key, const std::string& value) {
    Write(key, value);
}

// Follows the same order as Write: cache, first callback, statement, second callback. The null
// value tells onWrite that this is a deletion. Deleting a key that is not in the table still ends
// in SQLITE_DONE and counts as success.
void SqliteSettingsStore::DeleteKey(const std::string& key) {
    _cache.erase(key);
    if (!Saving()) return;
    if (onWrite) onWrite(key, nullptr, false);
    sqlite3_reset(_delete);
    sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(_delete);
    sqlite3_reset(_delete);
    if (rc != SQLITE_DONE) {
        StopSaving(rc, "the delete of '" + key + "'");
        return;
    }
    if (onWrite) onWrite(key, nullptr, true);
}

void SqliteSettingsStore::DeleteAll() {
    // The cache is emptied even when the store is not saving, so the settings are gone for this
    // run while the file keeps its rows.
    _cache.clear();
    if (Saving() && !Exec(_db, "DELETE FROM settings"))
        StopSaving(sqlite3_errcode(_db), "clearing the settings");
}

}  // namespace engine
