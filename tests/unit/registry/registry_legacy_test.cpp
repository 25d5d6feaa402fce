// Databases written while text was Windows-1252 inside: opened for writing they are converted
// to UTF-8 once, in one transaction; read by a user who may not write them they are read with
// the same conversion; pure ASCII ones keep every byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "as_nobody.h"
#include "platform/registry.h"
#include "platform/registry_tree.h"
#include "registry_fixture.h"

namespace revovu::reg {
namespace {

using namespace std::string_literals;

// The first layout as it was made, text in Windows-1252.
constexpr const char* kFirstLayout = R"sql(
CREATE TABLE keys(
  id INTEGER PRIMARY KEY,
  root INTEGER NOT NULL,
  parent INTEGER REFERENCES keys(id),
  name BLOB NOT NULL,
  path BLOB NOT NULL,
  UNIQUE(root, path));
CREATE INDEX keys_by_parent ON keys(parent, path);
CREATE TABLE vals(
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name BLOB NOT NULL,
  fold BLOB NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, fold)) WITHOUT ROWID;
INSERT INTO keys(id, root, parent, name, path) VALUES (1, 0, NULL, X'', X''), (2, 1, NULL, X'', X'');
PRAGMA user_version = 1;
)sql";

struct OldKey {
    int64_t id;
    int64_t parent;
    std::string name;
    std::string path;  // folded, as the first layout folded it
};

struct OldValue {
    int64_t key;
    std::string name;
    std::string fold;
    int64_t type;
    std::string data;
};

// Every row of both tables, byte for byte, in one text.
using Rows = std::vector<std::tuple<std::string, std::string, std::string>>;

class LegacyRegistry : public test::RegistryTest {
  protected:
    // A database of the first layout at the test's location, with these rows.
    void WriteFirstLayout(const std::vector<OldKey>& keys, const std::vector<OldValue>& values) {
        sqlite3* db = Open();
        ASSERT_EQ(sqlite3_exec(db, kFirstLayout, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        for (const OldKey& key : keys) {
            Insert(db, "INSERT INTO keys(id, root, parent, name, path) VALUES (?1, 0, ?2, ?3, ?4)",
                   {key.id, key.parent, key.name, key.path});
        }
        for (const OldValue& value : values) {
            Insert(db, "INSERT INTO vals(key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5)",
                   {value.key, value.name, value.fold, value.type, value.data});
        }
        sqlite3_close(db);
    }

    int Layout() {
        sqlite3* db = Open();
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
        const int layout =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return layout;
    }

    Rows AllRows() {
        sqlite3* db = Open();
        Rows rows;
        for (const char* sql : {"SELECT name, path, id FROM keys ORDER BY id",
                                "SELECT name, fold, type || ':' || hex(data) FROM vals ORDER BY "
                                "key, fold"}) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                rows.emplace_back(Column(statement, 0), Column(statement, 1), Column(statement, 2));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return rows;
    }

  private:
    sqlite3* Open() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(databasePath().c_str(), &db), SQLITE_OK);
        return db;
    }
    // Numbers bound as integers and texts as blobs, as the store bound them.
    using Argument = std::variant<int64_t, std::string>;
    static void Insert(sqlite3* db, const char* sql, const std::vector<Argument>& arguments) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
        for (size_t i = 0; i < arguments.size(); ++i) {
            const int column = static_cast<int>(i + 1);
            if (const auto* number = std::get_if<int64_t>(&arguments[i])) {
                sqlite3_bind_int64(statement, column, *number);
            } else {
                const std::string& bytes = std::get<std::string>(arguments[i]);
                sqlite3_bind_blob(statement, column, bytes.data(), static_cast<int>(bytes.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(statement);
    }
    static std::string Column(sqlite3_stmt* statement, int column) {
        const void* bytes = sqlite3_column_blob(statement, column);
        return bytes ? std::string(static_cast<const char*>(bytes),
                                   sqlite3_column_bytes(statement, column))
                     : std::string();
    }
};

// Software\Zürich with three values and Software\ÄÖÜ€ beside it: every kind of text the
// first layout held in Windows-1252, and data that is not text.
const std::vector<OldKey> kOldKeys = {
    {3, 1, "Software", "software"},
    {4, 3, "Z\xfcrich", "software\\z\xfcrich"},
    {5, 3, "\xc4\xd6\xdc\x80", "software\\\xe4\xf6\xfc\x80"},
};
const std::vector<OldValue> kOldValues = {
    {4,
     "Stra\xdf"
     "e",
     "stra\xdf"
     "e",
     1,
     "Gr\xfc\xdf"
     "e \x80\0"s},
    {4, "\xc4rger", "\xe4rger", 7, "a\xe4\0b\0\0"s},
    {4, "Raw", "raw", 3, "\xe4\xff"},
    {5, "Ports", "ports", 1, "COM1|\0"s},
};
constexpr const char* kZurich = "Software\\Z\u00fcrich";

// What a reader of the converted registry, or of the old one read as it is, finds: "" when
// all is there, else what is not.
std::string WhatIsMissing() {
    // Names compare without letter case, accented letters included.
    auto zurich = Key::Open(Root::LocalMachine, "SOFTWARE\\Z\u00dcRICH");
    if (!zurich) {
        return "the key Z\u00fcrich";
    }
    std::string missing;
    std::string text;
    if (!zurich->ReadString("STRA\u00dfE", text) || text != "Gr\u00fc\u00dfe \u20ac") {
        missing += "the string (" + text + "); ";
    }
    auto multi = zurich->ReadValue("\u00e4rger");
    if (!multi || multi->name != "\u00c4rger" || multi->data != "a\u00e4\0b\0\0"s) {
        missing += "the multi-string; ";
    }
    auto raw = zurich->ReadValue("raw");
    if (!raw || raw->data != "\xe4\xff") {
        missing += "the binary value as it was; ";
    }
    const std::vector<std::string> subkeys = {"Z\u00fcrich", "\u00c4\u00d6\u00dc\u20ac"};
    auto software = Key::Open(Root::LocalMachine, "Software");
    if (!software || software->SubkeyNames() != subkeys) {
        missing += "the subkeys in order; ";
    }
    auto capitals = Key::Open(Root::LocalMachine, "software\\\u00e4\u00f6\u00fc\u20ac");
    if (!capitals || !capitals->ReadString("Ports", text) || text != "COM1|") {
        missing += "the key of capitals by its small letters; ";
    }
    return missing;
}

TEST_F(LegacyRegistry, WritableDatabaseIsConvertedToUtf8Once) {
    WriteFirstLayout(kOldKeys, kOldValues);
    EXPECT_EQ(WhatIsMissing(), "");
    EXPECT_EQ(Layout(), 2);
    // The rows hold UTF-8 now, and their folds are made from it.
    EXPECT_THAT(AllRows(),
                ::testing::IsSupersetOf(Rows{
                    {"Z\u00fcrich", "software\\z\u00fcrich", "4"},
                    {"\u00c4\u00d6\u00dc\u20ac", "software\\\u00e4\u00f6\u00fc\u20ac", "5"},
                    {"Stra\u00dfe", "stra\u00dfe", "1:4772C3BCC39F6520E282AC00"},
                    {"\u00c4rger", "\u00e4rger", "7:61C3A400620000"},
                    {"Raw", "raw", "3:E4FF"},
                }));
    // A second open finds the current layout and converts nothing again.
    ResetConnection();
    const Rows converted = AllRows();
    EXPECT_EQ(WhatIsMissing(), "");
    auto key = Key::Create(Root::LocalMachine, kZurich);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->WriteString("New", "\u00e9t\u00e9"));
    std::string read;
    EXPECT_TRUE(key->ReadString("new", read));
    EXPECT_EQ(read, "\u00e9t\u00e9");
    EXPECT_TRUE(key->DeleteValue("New"));
    EXPECT_EQ(AllRows(), converted);
}

TEST_F(LegacyRegistry, PureAsciiDatabaseKeepsEveryByte) {
    WriteFirstLayout(
        {{3, 1, "Software", "software"}, {4, 3, "COM1", "software\\com1"}},
        {{4, "Port", "port", 1, "COM1\0"s}, {4, "Baud Rate", "baud rate", 4, "\x00\xc2\x01\x00"s}});
    const Rows before = AllRows();
    std::string port;
    ASSERT_TRUE(Key::Open(Root::LocalMachine, "Software\\COM1")->ReadString("Port", port));
    EXPECT_EQ(port, "COM1");
    EXPECT_EQ(AllRows(), before);
    EXPECT_EQ(Layout(), 2);
}

TEST_F(LegacyRegistry, ReadOnlyDatabaseIsReadWithTheConversion) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "dropping to another user needs root";
    }
    WriteFirstLayout(kOldKeys, kOldValues);
    const Rows before = AllRows();
    ResetConnection();
    ASSERT_EQ(chmod(databasePath().c_str(), 0644), 0);
    ASSERT_EQ(chmod(directory().c_str(), 0755), 0);
    EXPECT_EQ(test::AsNobody([] {
                  const std::string problem = StoreProblem();
                  if (!problem.empty()) {
                      return "store problem: " + problem;
                  }
                  std::string missing = WhatIsMissing();
                  // A name with a character the old text lacks cannot be in it.
                  if (Key::Open(Root::LocalMachine, "Software\\Z\u0475rich")) {
                      missing += "a key that cannot be there was found; ";
                  }
                  return missing;
              }),
              "");
    EXPECT_EQ(AllRows(), before) << "the reader changed the database";
    EXPECT_EQ(Layout(), 1);
}

}  // namespace
}  // namespace revovu::reg
