// The world atlas that the build generates from geonames and tzdata.
#include "test_atlas_fixture.h"

#include <QRegularExpression>

#ifndef TEVRIN_ATLAS_DIR
// With no atlas folder set at build time, the path is empty and SetUp skips every test in this
// file.
#define TEVRIN_ATLAS_DIR ""
#endif

namespace {

class BundledAtlas : public ::testing::Test {
protected:
    void SetUp() override {
        // The working folder is recorded before the skip check, so TearDown can restore it;
        // TearDown still runs after a GTEST_SKIP in SetUp.
        m_previous = std::filesystem::current_path();
        const std::filesystem::path dir = TEVRIN_ATLAS_DIR;
        if (dir.empty() || !std::filesystem::exists(dir / "Atlas" / "Locations.mdb"))
            GTEST_SKIP() << "the bundled atlas was not built";
        // The mdb-export call below names Atlas/Locations.mdb relative to the working directory,
        // and the queries run from that same folder.
        std::filesystem::current_path(dir);
        // Error boxes are recorded in boxes instead of being shown, so each test can require that
        // none appeared.
        m_old = SetMessageBoxHandler([this](const QString &t) { boxes << t; });
    }
    void TearDown() override {
        SetMessageBoxHandler(m_old);
        std::filesystem::current_path(m_previous);
    }
    QStringList boxes;

private:
    std::filesystem::path m_previous;
    MessageBoxHandler m_old;
};

}  // namespace

TEST_F(BundledAtlas, BengFindsBengaluru) {
    const QString result = CAtlasUtil().QueryLocations("Beng");
    EXPECT_TRUE(boxes.isEmpty());
    // Rows are separated by '^' and fields by '#'. The leading group anchors the name at a row
    // start and the trailing '^' closes the row. Each bracketed last digit accepts either of two
    // neighbouring values.
    const QRegularExpression row("(^|\\^)Bengaluru#India#12N5[89]#77E3[56]#5\\.5\\^");
    EXPECT_TRUE(row.match(result).hasMatch()) << result.toStdString();
}

TEST_F(BundledAtlas, StandardOffsetsFromTzdata) {
    const struct {
        const char *search;
        const char *row;
    } cases[] = {
        {"Kathmandu", "Kathmandu#Nepal#27N4[23]#85E(19|20)#5\\.75\\^"},
        {"St. John's", "St\\. John's#Canada#47N3[345]#52W4[234]#-3\\.5\\^"},
        {"Dublin", "Dublin#Ireland#53N2[01]#6W1[56]#0\\^"},       // winter time is standard
        {"Adelaide", "Adelaide#Australia#34S5[67]#138E3[56]#9\\.5\\^"},  // southern summer is DST
    };
    // Kathmandu's 5.75 and St. John's -3.5 check that fractional and negative standard offsets
    // come through. Dublin and Adelaide must show the offset without daylight saving.
    for (const auto &c : cases) {
        const QString result = CAtlasUtil().QueryLocations(c.search);
        EXPECT_TRUE(QRegularExpression(QString("(^|\\^)") + c.row).match(result).hasMatch())
            << c.search << ": " << result.left(300).toStdString();
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(BundledAtlas, EveryRowHasFiveWellFormedFields) {
    // An empty search returns every row.
    const QString result = CAtlasUtil().QueryLocations("");
    // Every row ends with '^', so the split leaves an empty last piece, which SkipEmptyParts
    // drops.
    const QStringList rows = result.split('^', Qt::SkipEmptyParts);
    EXPECT_GT(rows.size(), 20000);
    const QRegularExpression lat("^\\d{1,2}[NS]\\d{1,2}$"), lon("^\\d{1,3}[EW]\\d{1,2}$"),
        zone("^-?\\d{1,2}(\\.\\d+)?$");
    int bad = 0;
    for (const QString &r : rows) {
        const QStringList f = r.split('#');
        if (f.size() != 5 || f[0].isEmpty() || f[1].isEmpty() || !lat.match(f[2]).hasMatch() ||
            !lon.match(f[3]).hasMatch() || !zone.match(f[4]).hasMatch())
            ++bad;
    }
    EXPECT_EQ(bad, 0);
}

// mdbtools, an independent reader, sees the same file.
TEST_F(BundledAtlas, MdbExportReadsTheSameRows) {
    FILE *p = popen("LC_ALL=C mdb-export Atlas/Locations.mdb Cities 2>/dev/null", "r");
    ASSERT_NE(p, nullptr);
    std::string csv;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) csv.append(buf, n);
    pclose(p);
    // Example: a header line plus 3 cities gives 4 newlines, and subtracting one gives 3 rows.
    // This count holds only while no quoted field contains a newline.
    const qsizetype exported = QString::fromStdString(csv).count('\n') - 1;  // less the header line
    // Each row of the query result ends in exactly one '^', so counting '^' counts rows.
    const qsizetype ours = CAtlasUtil().QueryLocations("").count('^');
    EXPECT_GT(exported, 20000);
    EXPECT_EQ(ours, exported);  // every city's country has its row
    // mdb-export quotes text and shows the stored country code "IN", while the query shows the
    // country name taken from Countries.
    EXPECT_NE(csv.find("\"Bengaluru\",\"IN\",\"12N5"), std::string::npos);
}
