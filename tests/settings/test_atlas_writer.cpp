// Files written by the Jet 4 writer, read back by mdbtools' own command-line
// tools: an independent reader of the format.
#include "Jet4Writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using jet4::ColumnType;
using jet4::Row;
using jet4::Table;
using jet4::Value;

std::string Shell(const std::string &command) {
    std::string out;
    FILE *p = popen(("LC_ALL=C " + command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// mdb-export's CSV: comma-separated, text in double quotes (doubled inside),
// NULL as nothing. Returns one vector of (text, quoted) per line.
struct Cell {
    std::string text;
    bool quoted = false;
};
std::vector<std::vector<Cell>> ParseCsv(const std::string &s) {
    std::vector<std::vector<Cell>> rows(1);
    rows.back().emplace_back();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            rows.back().back().quoted = true;
            for (++i; i < s.size(); ++i) {
                if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') {
                    rows.back().back().text += '"';
                    ++i;
                } else if (s[i] == '"') {
                    break;
                } else {
                    rows.back().back().text += s[i];
                }
            }
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\n') {
            rows.emplace_back();
            rows.back().emplace_back();
        } else {
            rows.back().back().text += c;
        }
    }
    if (rows.back().size() == 1 && rows.back()[0].text.empty() && !rows.back()[0].quoted) rows.pop_back();
    return rows;
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("tevrin-jet4-" + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path m_dir;
};

// Compares mdb-export's view of a table with what was written.
void ExpectExport(const std::filesystem::path &file, const Table &t) {
    SCOPED_TRACE(t.name);
    const auto csv = ParseCsv(Shell("mdb-export '" + file.string() + "' " + t.name));
    ASSERT_EQ(csv.size(), t.rows.size() + 1);
    ASSERT_EQ(csv[0].size(), t.columns.size());
    for (std::size_t c = 0; c < t.columns.size(); ++c) EXPECT_EQ(csv[0][c].text, t.columns[c].name);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        ASSERT_EQ(csv[r + 1].size(), t.columns.size()) << "row " << r;
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            const Value &v = t.rows[r][c];
            const Cell &cell = csv[r + 1][c];
            if (std::holds_alternative<std::monostate>(v)) {
                EXPECT_TRUE(cell.text.empty() && !cell.quoted) << "row " << r << " col " << c;
            } else if (const auto *s = std::get_if<std::string>(&v)) {
                EXPECT_EQ(cell.text, *s) << "row " << r << " col " << c;
            } else {
                const double expected = std::holds_alternative<double>(v) ? std::get<double>(v)
                                                                          : static_cast<double>(std::get<std::int64_t>(v));
                const double tolerance = t.columns[c].type == ColumnType::Single ? 1e-6 * std::fabs(expected) : 1e-12;
                double read = NAN;
                std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), read);  // not the locale's form
                EXPECT_NEAR(read, expected, tolerance) << "row " << r << " col " << c << ": " << cell.text;
            }
        }
    }
}

Table Mixed(int rows) {
    Table t{"Mixed",
            {{"Name", ColumnType::Text},
             {"Code", ColumnType::Text, 4},
             {"Whole", ColumnType::Long},
             {"Small", ColumnType::Int},
             {"Ratio", ColumnType::Double},
             {"Approx", ColumnType::Single},
             {"Exact", ColumnType::Decimal, 255, 3}},
            {}};
    const char *names[] = {"Bangalore", "Łódź", "São Paulo", "Αθήνα", "Xi'an \"quoted\"", "東京", "", "a,b"};
    for (int i = 0; i < rows; ++i) {
        Row r = {std::string(names[i % 8]) + (i >= 8 ? " " + std::to_string(i) : ""),
                 i % 5 == 0 ? Value{} : Value{std::string("C") + std::to_string(i % 100)},
                 std::int64_t{i * 1000 - 7},
                 std::int64_t{i % 3 == 0 ? -i : i},
                 i % 7 == 0 ? Value{} : Value{i / 4.0 - 3.5},
                 Value{static_cast<double>(static_cast<float>(i * 0.5f))},
                 Value{i * 0.125 - 10}};
        t.rows.push_back(r);
    }
    return t;
}

}  // namespace

TEST_F(WriterTest, MdbToolsReadWhatWasWritten) {
    const struct {
        int rows;
        jet4::Options options;
    } cases[] = {
        {12, {true, false}},
        {12, {false, false}},
        {2500, {true, false}},   // many data pages
        {2500, {true, true}},    // indirect usage maps
        {0, {true, false}},      // empty table
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + (c.options.compressText ? " compressed" : " UCS-2") +
                     (c.options.forceIndirectMaps ? " indirect" : ""));
        const auto file = m_dir / "t.mdb";
        const Table mixed = Mixed(c.rows);
        const Table other{"Other", {{"Id", ColumnType::Long}, {"Label", ColumnType::Text, 20}},
                          {{std::int64_t{1}, std::string("one")}, {std::int64_t{2}, Value{}}}};
        jet4::Layout layout;
        jet4::Write(file, {mixed, other}, c.options, &layout);
        if (c.rows == 2500) {
            EXPECT_GT(layout.dataPages.at("Mixed").size(), 20u);
        }
        EXPECT_EQ(Shell("mdb-ver '" + file.string() + "'"), "JET4\n");
        EXPECT_EQ(Shell("mdb-tables -1 '" + file.string() + "'"), "Mixed\nOther\n");
        ExpectExport(file, mixed);
        ExpectExport(file, other);
    }
}

// Compression only where it is shorter and possible; both forms read back.
TEST_F(WriterTest, CompressedTextIsSmallerForLatinNames) {
    std::vector<Row> rows;
    for (int i = 0; i < 500; ++i) rows.push_back({std::string("Latin name number ") + std::to_string(i)});
    const Table t{"Names", {{"Name", ColumnType::Text}}, rows};
    const auto packed = jet4::Build({t}, {true, false});
    const auto plain = jet4::Build({t}, {false, false});
    EXPECT_LT(packed.size(), plain.size());
}

TEST_F(WriterTest, RowsThatDoNotFitAreRefused) {
    const Table tooLong{"T", {{"Name", ColumnType::Text, 3}}, {{std::string("abcd")}}};
    EXPECT_THROW(jet4::Build({tooLong}), std::invalid_argument);
    const Table wrongCount{"T", {{"Name", ColumnType::Text}}, {{std::string("a"), std::string("b")}}};
    EXPECT_THROW(jet4::Build({wrongCount}), std::invalid_argument);
    const Table wrongType{"T", {{"N", ColumnType::Double}}, {{std::string("a")}}};
    EXPECT_THROW(jet4::Build({wrongType}), std::invalid_argument);
    const Table textForNumber{"T", {{"Name", ColumnType::Text}}, {{1.5}}};
    EXPECT_THROW(jet4::Build({textForNumber}), std::invalid_argument);
}
