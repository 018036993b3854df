// Settings files as a user or a broken editor might leave them, each met by
// the main window's init step offscreen: the step either shows an almanac or
// its error box, never crashes, never shows a NaN, and the user's file is
// kept (as it was, or moved aside to "Tevrin.settings.bad" when it does not
// parse).
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "CGlobalSettings.h"
#include "CTevrinDlg.h"
#include "Clock.h"
#include "DisplayFields.h"
#include "MessageBox.h"
#include "MainWindowTest.h"
#include "SettingsFile.h"

namespace {

using namespace mainwindow;

// The 18 elements in storing order with the first-run values, on the
// fixed moment 2024-05-07 06:00:00.
struct Element {
    std::string name;
    QByteArray value;
};
std::vector<Element> DefaultElements() {
    std::vector<Element> elements;
    for (const auto &[key, value] : SettingsProperties({u"UserDate=2024-05-07"_qs, u"UseUserDateTime=1"_qs}))
        elements.push_back({key.toStdString(), value.toUtf8()});
    return elements;
}

QByteArray Escaped(const QByteArray &text) {
    return QString::fromUtf8(text).toHtmlEscaped().replace('\'', "&apos;").toUtf8();
}

// A settings document; inner texts are written as given (already XML).
QByteArray Document(const std::vector<Element> &elements) {
    QByteArray xml = "<Tevrin><GlobalSettings>";
    for (const Element &e : elements)
        xml += "<" + QByteArray::fromStdString(e.name) + ">" + e.value + "</" + QByteArray::fromStdString(e.name) + ">";
    return xml + "</GlobalSettings></Tevrin>";
}

// What the step must leave of the user's file.
enum class Outcome {
    Kept,      // the file as it was
    MovedAside, // does not parse: moved to .bad whole, defaults written
    Defaults,  // parses, but holds no object marked exactly "YES": kept as .bad, defaults written
};

struct Case {
    std::string name;
    QByteArray file;
    Outcome outcome;
};

// The hostile values of one element.
const std::pair<const char *, QByteArray> kValues[] = {
    {"empty", ""},
    {"huge", QByteArray(50, '9')},
    {"negative", "-1"},
    {"very negative", "-99999999999999999999"},
    {"non-ASCII", "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE2\x98\x80 \xE6\x9D\xB1\xE4\xBA\xAC"},
    {"markup", "<b>&amp;\"'</b>]]>"},
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const std::vector<Element> defaults = DefaultElements();
    for (const char *base : {"1", "0"}) {  // fixed moment, then the clock
        for (std::size_t i = 0; i < defaults.size(); ++i) {
            for (const auto &[label, value] : kValues) {
                std::vector<Element> elements = defaults;
                elements.back().value = base;
                elements[i].value = Escaped(value);
                const bool isDefault = defaults[i].name == "ISDefault";
                cases.push_back({defaults[i].name + " " + label + " (UseUserDateTime " + base + ")",
                                 Document(elements), isDefault ? Outcome::Defaults : Outcome::Kept});
            }
            // Markup as real elements inside the value: the text of all of them.
            std::vector<Element> nested = defaults;
            nested.back().value = base;
            nested[i].value = "<b>1</b><i>2</i>";
            cases.push_back({defaults[i].name + " nested elements (UseUserDateTime " + base + ")",
                             Document(nested),
                             defaults[i].name == "ISDefault" ? Outcome::Defaults : Outcome::Kept});
        }
    }
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        std::vector<Element> missing = defaults;
        missing.erase(missing.begin() + i);
        cases.push_back({std::string("missing ") + defaults[i].name, Document(missing),
                         defaults[i].name == "ISDefault" ? Outcome::Defaults : Outcome::Kept});
        std::vector<Element> twice = defaults;
        twice.insert(twice.begin() + i + 1, {defaults[i].name, "-7"});
        cases.push_back({std::string("duplicated ") + defaults[i].name, Document(twice), Outcome::Kept});
    }
    std::vector<Element> bigCity = DefaultElements();
    bigCity[1].value = QByteArray(10 * 1024 * 1024, 'x');
    cases.push_back({"10 MB city", Document(bigCity), Outcome::Kept});
    QByteArray noise(10 * 1024 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    cases.push_back({"10 MB of noise", noise, Outcome::MovedAside});
    cases.push_back({"not XML", "Bangalore 12N59 77E35 5.5\n", Outcome::MovedAside});
    cases.push_back({"empty file", "", Outcome::MovedAside});
    cases.push_back({"cut short", Document(DefaultElements()).left(150), Outcome::MovedAside});
    cases.push_back({"another document", "<html><body><p>Tevrin</p></body></html>", Outcome::Defaults});
    cases.push_back({"other objects under the root", "<Tevrin><City><ISDefault>YES</ISDefault></City></Tevrin>",
                     Outcome::Defaults});
    return cases;
}

// printf's "nan" and "inf" as words.
bool HasNotANumber(const QString &text) {
    const QString lower = text.toLower();
    for (const QString &word : {QStringLiteral("nan"), QStringLiteral("inf")})
        for (qsizetype at = lower.indexOf(word); at >= 0; at = lower.indexOf(word, at + 1)) {
            const bool before = at > 0 && lower[at - 1].isLetter();
            const bool after = at + 3 < lower.size() && lower[at + 3].isLetter();
            if (!before && !after) return true;
        }
    return false;
}

class HostileSettings : public MainWindowTest {
protected:
    QString Path(const char *name) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(name)); }
    static QByteArray Read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(HostileSettings, InitStepShowsAnAlmanacOrItsBoxAndKeepsTheUsersFile) {
    CGlobalSettings defaults;
    defaults.SetDefaults();
    int shown = 0;
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path("Tevrin.settings"));
        QFile::remove(Path("Tevrin.settings.bad"));
        {
            QFile file(Path("Tevrin.settings"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.file), c.file.size());
        }
        g_GlobalSettings = CGlobalSettings();
        m_boxes.clear();
        {
            CTevrinDlg dlg;
            dlg.InitializeDisplay();
            if (m_boxes.isEmpty()) {
                ASSERT_TRUE(dlg.IsContextPrepared());
                EXPECT_FALSE(dlg.FieldText(IDC_DATE_LINE).isEmpty()) << "no date line";
                // A zone, clock or year of some 2e9 hours or years names no
                // date: then, and only then, the library leaves its texts empty.
                const bool mayNameNoDate = c.name.rfind("TimeZoneHH ", 0) == 0 ||
                                           c.name.rfind("UserDate ", 0) == 0 ||
                                           c.name.rfind("UserTime ", 0) == 0;
                const bool noDate = dlg.FieldText(IDC_TITHI).isEmpty();
                if (!mayNameNoDate) {
                    EXPECT_FALSE(noDate) << "no tithi";
                }
                EXPECT_EQ(dlg.FieldText(IDC_SUN).isEmpty(), noDate) << "the Sun's line";
                for (const display::FieldInfo &field : display::kFields)
                    EXPECT_FALSE(HasNotANumber(dlg.FieldText(field.controlId)))
                        << field.name << ": " << dlg.FieldText(field.controlId).toStdString();
                ++shown;
            } else {
                ASSERT_EQ(m_boxes.size(), 1) << m_boxes.join(" | ").toStdString();
                EXPECT_TRUE(m_boxes[0].startsWith("COM ERROR ") || m_boxes[0].startsWith("Error in Initialization"))
                    << m_boxes[0].toStdString();
            }
            // A second step (a Restore) on what the first left.
            dlg.InitializeDisplay();
            dlg.m_record.Timer().stop();
        }
        const QByteArray now = Read(Path("Tevrin.settings"));
        switch (c.outcome) {
        case Outcome::Kept:
            EXPECT_TRUE(now == c.file) << "the settings file changed";
            EXPECT_FALSE(QFile::exists(Path("Tevrin.settings.bad")));
            break;
        case Outcome::MovedAside:
            EXPECT_TRUE(Read(Path("Tevrin.settings.bad")) == c.file) << "the bad file is not the user's whole";
            EXPECT_TRUE(now.startsWith("<Tevrin><GlobalSettings><ISDefault>YES</ISDefault>")) << now.left(80).data();
            break;
        case Outcome::Defaults:
            EXPECT_TRUE(Read(Path("Tevrin.settings.bad")) == c.file) << "the user's file was not kept whole";
            EXPECT_TRUE(now.startsWith("<Tevrin><GlobalSettings><ISDefault>YES</ISDefault>")) << now.left(80).data();
            break;
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(shown, 0);
}

int main(int argc, char **argv) { return RunQtTests(argc, argv); }
