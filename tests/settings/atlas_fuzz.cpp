// Bounded mutation test of the location search: thousands of damaged copies
// of a small database, each searched once. Every run must end with a result
// and, at most, the database error box; never a crash or a hang. Built with
// the sanitizers in CI. TEVRIN_FUZZ_ITERATIONS overrides the count.
#include "test_atlas_fixture.h"

#include "MdbFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

using namespace atlastest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Some rows moved to an overflow page, memo text in an extra column and in a
// used one (in a chain of long-value rows), so that their pointers are
// mutated too.
Bytes BaseImage(jet4::Layout &layout) {
    std::vector<Row> rows;
    const char *names[] = {"Bangalore", "Łódź", "São Paulo", "Αθήνα", "Xi'an", "東京"};
    for (int i = 0; i < 120; ++i)
        rows.push_back({std::string(names[i % 6]) + " " + std::to_string(i), T(i % 4 ? "IN" : "PL"),
                        T("12N59"), T("77E35"), D(5.5 - i % 3), i % 3 ? Value{} : Value{std::string(i, 'x')}});
    Table cities = Cities(rows);
    cities.columns.push_back({"Notes", ColumnType::Memo, 255, 0, jet4::MemoStorage::Page});
    for (std::size_t i = 0; i < rows.size(); i += 9) cities.moved.push_back(i);
    Table countries = Countries({{T("IN"), T("India")}, {T("PL"), T("Poland")}});
    countries.columns[1].type = ColumnType::Memo;
    countries.columns[1].memo = jet4::MemoStorage::Chain;
    countries.columns[1].memoChunk = 4;
    return jet4::Build({cities, countries}, {}, &layout);
}

// Offsets where structure lives: header fields, map rows, definitions,
// row tables and the ends of pages where rows begin.
std::vector<std::size_t> HotSpots(const Bytes &b, const jet4::Layout &layout) {
    using namespace mdbformat;
    std::vector<std::size_t> spots;
    auto range = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count && i < b.size(); ++i) spots.push_back(i);
    };
    range(0, 0x100);
    for (std::uint32_t p = 1; p < layout.pageCount; ++p) {
        range(p * kPageSize, b[p * kPageSize] == kPageTdef ? 400 : 64);
        range(p * kPageSize + kPageSize - 160, 160);
    }
    return spots;
}

class Silence {
public:
    Silence() : m_saved(dup(2)) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 2);
            close(null);
        }
    }
    ~Silence() {
        if (m_saved >= 0) {
            dup2(m_saved, 2);
            close(m_saved);
        }
    }

private:
    int m_saved;
};

}  // namespace

class AtlasFuzz : public AtlasTest {};

TEST_F(AtlasFuzz, MutatedFilesNeverCrash) {
    int iterations = 3000;
    if (const char *env = std::getenv("TEVRIN_FUZZ_ITERATIONS")) iterations = std::max(1, std::atoi(env));
    jet4::Layout layout;
    const Bytes base = BaseImage(layout);
    const std::vector<std::size_t> hot = HotSpots(base, layout);
    std::mt19937 rng(20240601u);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::uint16_t interesting[] = {0x0000, 0xFFFF, 0x0FFF, 0x1000, 0x8000, 0x4000, 0x00FF, 0x0001};

    WriteDb({});  // creates the folder
    int boxesShown = 0, rowsFound = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        Silence quiet;  // libmdb reports damage on standard error
        for (int it = 0; it < iterations; ++it) {
            Bytes b = base;
            const int edits = 1 + static_cast<int>(pick(8));
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = pick(4) == 0 ? pick(b.size()) : hot[pick(hot.size())];
                switch (pick(5)) {
                case 0: b[at] = static_cast<std::uint8_t>(pick(256)); break;
                case 1: b[at] ^= static_cast<std::uint8_t>(1u << pick(8)); break;
                case 2: b[at] = pick(2) ? 0x00 : 0xFF; break;
                case 3:
                    if (at + 1 < b.size()) {
                        const std::uint16_t v = interesting[pick(std::size(interesting))];
                        b[at] = static_cast<std::uint8_t>(v);
                        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
                    }
                    break;
                default:
                    if (pick(10) == 0) b.resize(pick(b.size()) + 1);  // truncation
                    else b[at] = static_cast<std::uint8_t>(b[at] + 1);
                    break;
                }
                if (b.empty()) break;
            }
            WriteBytes(b);
            const QString result = Query(it % 2 ? QStringLiteral("B") : QString());
            ASSERT_TRUE(result.isEmpty() || result.endsWith('^')) << "iteration " << it;
            for (const QString &box : boxes) {
                ASSERT_TRUE(box.startsWith("Error in querying the location DB::") && box.endsWith("::"))
                    << "iteration " << it << ": " << box.toStdString();
            }
            boxesShown += static_cast<int>(boxes.size());
            rowsFound += static_cast<int>(result.count('^'));
            boxes.clear();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Both outcomes occur: damage that is caught, and damage that leaves rows readable.
    EXPECT_GT(boxesShown, iterations / 10);
    EXPECT_GT(rowsFound, 0);
    std::printf("%d mutations in %.2f s: %d error boxes, %d rows\n", iterations, seconds, boxesShown, rowsFound);
}
