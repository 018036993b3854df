// Bounded mutation test of the settings reader: thousands of damaged copies
// of a saved settings file, each loaded once. Every load ends, with settings
// or without, raising at most the store's own errors; the reader never writes
// the file, and a file that does not parse is moved aside whole. A watchdog
// alarm turns a hang into a failure. TEVRIN_FUZZ_ITERATIONS overrides the count.
#include "CGlobalSettings.h"
#include "ComError.h"
#include "MessageBox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

QByteArray SavedDefaults() {
    CGlobalSettings settings;
    settings.SetDefaults();
    settings.m_strCity = QString::fromUtf8("Łódź, Polska & <Co>");  // escapes and UTF-8 in the base
    SaveSettings(settings);
    QFile file(QStringLiteral("Tevrin.settings"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pieces a broken editor or a damaged disk leaves in XML.
const QByteArray kPieces[] = {"<",          ">",          "&",          "&amp;",        "&#0;",
                              "&#x110000;", "&undefined;", "</",        "/>",           "<!--",
                              "-->",        "<![CDATA[",  "]]>",        "<?xml version='1.0'?>",
                              "<!DOCTYPE Tevrin [<!ENTITY e \"&e;&e;\">]>", "&e;",
                              "<GlobalSettings>",         "</GlobalSettings>", "<ISDefault>YES</ISDefault>",
                              "id='x' ",    "\"",         "'",          QByteArray("\0", 1), "\xFF\xFE",
                              "\xEF\xBB\xBF", "\xC3",     "\n",         "<Tevrin>",     "</Tevrin>"};

QByteArray Mutate(QByteArray bytes, std::mt19937 &random) {
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const qsizetype at = bytes.isEmpty() ? 0 : qsizetype(random() % bytes.size());
        switch (random() % 7) {
        case 0:  // flip a byte
            if (!bytes.isEmpty()) bytes[at] = char(bytes[at] ^ (1 << (random() % 8)));
            break;
        case 1:  // a random byte
            if (!bytes.isEmpty()) bytes[at] = char(random());
            break;
        case 2:  // delete a run
            bytes.remove(at, qsizetype(1 + random() % 24));
            break;
        case 3:  // insert a piece of markup
            bytes.insert(at, kPieces[random() % std::size(kPieces)]);
            break;
        case 4: {  // duplicate a run (elements twice, nested tags)
            const QByteArray run = bytes.mid(at, qsizetype(1 + random() % 80));
            bytes.insert(qsizetype(random() % (bytes.size() + 1)), run);
            break;
        }
        case 5:  // cut short
            bytes.truncate(at);
            break;
        default: {  // swap two runs
            const qsizetype other = bytes.isEmpty() ? 0 : qsizetype(random() % bytes.size());
            const qsizetype length = qsizetype(1 + random() % 16);
            const QByteArray a = bytes.mid(at, length), b = bytes.mid(other, length);
            if (at + length <= bytes.size() && other + length <= bytes.size() && (at + length <= other || other + length <= at)) {
                bytes.replace(at, length, b);
                bytes.replace(other, length, a);
            }
            break;
        }
        }
    }
    return bytes;
}

// A well-formed document of odd shape: elements dropped, doubled, reordered,
// renamed or nested, odd values and attributes, several stored objects.
QByteArray OddDocument(std::mt19937 &random) {
    static const char *const names[] = {"ISDefault", "City", "DST", "Ayanamsha", "LongitudeHH", "LongitudeMM",
                                        "LongitudeZone", "LatitudeHH", "LatitudeMM", "LatitudeZone", "TimeZoneHH",
                                        "TimeZoneMM", "TimeZoneZone", "TimeOut", "UserDate", "UserTime", "UseLMT",
                                        "UseUserDateTime", "isdefault", "Unknown"};
    static const char *const values[] = {"YES", "NO", "yes", "", "0", "1", "-1", "99999999999999999999", "77",
                                         "E", "N", "&lt;b&gt;", "&amp;&apos;&quot;", "\xC5\x81\xC3\xB3" "d\xC5\xBA",
                                         "<b>1</b>", "<![CDATA[<x>]]>", "<!-- c -->2", "2024-02-30", "25:61:61"};
    QByteArray xml = "<Tevrin>";
    const int objects = 1 + int(random() % 3);
    for (int o = 0; o < objects; ++o) {
        xml += random() % 5 ? "<GlobalSettings>" : "<GlobalSettings id='a&apos;b'>";
        for (int i = 0; i < 18; ++i) {
            if (random() % 10 == 0) continue;  // dropped
            const int copies = random() % 10 == 0 ? 2 : 1;
            for (int k = 0; k < copies; ++k) {
                const char *name = random() % 15 == 0 ? names[random() % std::size(names)] : names[i];
                const char *value = i == 0 && random() % 3 ? "YES" : values[random() % std::size(values)];
                xml += QByteArray("<") + name + ">" + value + "</" + name + ">";
            }
        }
        xml += "</GlobalSettings>";
    }
    return xml + "</Tevrin>";
}

QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(SettingsFuzz, DamagedFilesLoadOrFailCleanlyAndAreNeverRewritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto previousBox = SetMessageBoxHandler([](const QString &) {});
    const QByteArray base = SavedDefaults();
    ASSERT_FALSE(base.isEmpty());

    const char *env = std::getenv("TEVRIN_FUZZ_ITERATIONS");
    const int iterations = env ? std::atoi(env) : 3000;
    std::mt19937 random(20261215);
    const QString path = dir.filePath(QStringLiteral("Tevrin.settings"));
    const QString bad = path + QStringLiteral(".bad");
    int loaded = 0, movedAside = 0, raised = 0;
    for (int i = 0; i < iterations; ++i) {
        const QByteArray input = random() % 5 < 2 ? OddDocument(random) : Mutate(base, random);
        QFile::remove(bad);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(input), input.size());
        }
        alarm(10);  // a hang ends the test with SIGALRM
        CGlobalSettings settings;
        try {
            LoadSettings(settings);
        } catch (const CComError &) {
            ++raised;
        } catch (const CException &) {
            ++raised;
        }
        alarm(0);
        if (settings.m_bLoaded) {
            ++loaded;
            EXPECT_EQ(settings.GetISDefault(), QStringLiteral("YES")) << "case " << i;
        }
        if (QFile::exists(bad)) {
            ++movedAside;
            EXPECT_FALSE(settings.m_bLoaded) << "case " << i << ": a moved file was also taken";
            EXPECT_TRUE(ReadBytes(bad) == input) << "case " << i << ": the moved file is not whole";
            EXPECT_FALSE(QFile::exists(path)) << "case " << i;
        } else {
            EXPECT_TRUE(ReadBytes(path) == input) << "case " << i << ": the reader changed the file";
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : left)
            EXPECT_TRUE(name == QStringLiteral("Tevrin.settings") || name == QStringLiteral("Tevrin.settings.bad"))
                << "case " << i << " left " << name.toStdString();
        if (HasFailure()) {
            ADD_FAILURE() << "input of case " << i << ": " << input.toStdString();
            break;
        }
    }
    // The mutations reach all three ends, or the fuzz proves little.
    EXPECT_GT(loaded, iterations / 10);
    EXPECT_GT(movedAside, iterations / 20);
    RecordProperty("loaded", loaded);
    RecordProperty("moved_aside", movedAside);
    RecordProperty("raised", raised);
    std::printf("%d cases: %d loaded, %d moved aside, %d raised\n", iterations, loaded, movedAside, raised);
    SetMessageBoxHandler(previousBox);
    QDir::setCurrent(previousDir);
}
