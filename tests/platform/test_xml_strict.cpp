// The document's character check held against libxml2, a strict XML
// processor: on generated documents that put comments, processing
// instructions, CDATA sections, a document type declaration, attributes and
// references in every order, a document loads exactly when libxml2 finds it
// well-formed, and then with the same element names, attribute values and
// texts; saved and loaded again, and read by libxml2 as saved, it still gives
// those values. Where the reader is lenient beyond strict XML, its values are
// held against the engine's own decoding instead.
#include "XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Texts and attributes of a tree, one line per element: its name, its
// attributes in order, then its children, adjacent character data (text and
// CDATA) as one run. Comments and processing instructions are left out: the
// reader does not keep them.
std::string Visible(const std::string &text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c < 0x20 || c == '|') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Values as the document hands them out (XmlNode::GetText), each text piece
// and attribute value on its own.
std::string Value(const pugi::xpath_node &node) { return XmlNode(node).GetText().toStdString(); }

void Describe(const pugi::xml_node element, std::string &out) {
    out += '<';
    out += element.name();
    for (const pugi::xml_attribute a : element.attributes())
        out += " @" + std::string(a.name()) + "=" + Visible(Value(pugi::xpath_node(a, element)));
    std::string run;
    bool inRun = false;
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            run += Value(pugi::xpath_node(child));
            inRun = true;
            continue;
        }
        if (inRun) out += " |" + Visible(run) + "|";
        run.clear();
        inRun = false;
        if (child.type() == pugi::node_element) Describe(child, out);
    }
    if (inRun) out += " |" + Visible(run) + "|";
    out += ">";
}

std::string Describe(const XmlDocument &document) {
    std::string out;
    for (const pugi::xml_node n : document.Root().Element().children())
        if (n.type() == pugi::node_element) Describe(n, out);
    return out;
}

const char *Chars(const xmlChar *text) { return reinterpret_cast<const char *>(text); }

void Describe(const xmlNode *element, std::string &out) {
    out += '<';
    out += Chars(element->name);
    for (const xmlAttr *a = element->properties; a; a = a->next) {
        std::string value;
        for (const xmlNode *t = a->children; t; t = t->next)
            if (t->content) value += Chars(t->content);
        out += " @" + std::string(Chars(a->name)) + "=" + Visible(value);
    }
    std::string run;
    bool inRun = false;
    for (const xmlNode *child = element->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            run += Chars(child->content);
            inRun = true;
            continue;
        }
        if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) continue;  // a run goes on
        if (inRun) out += " |" + Visible(run) + "|";
        run.clear();
        inRun = false;
        if (child->type == XML_ELEMENT_NODE) Describe(child, out);
        else out += "<unexpected node " + std::to_string(child->type) + ">";
    }
    if (inRun) out += " |" + Visible(run) + "|";
    out += ">";
}

// libxml2's reading of the bytes: false when they are no well-formed XML.
// Entities are left as declared (none is referenced), nothing is fetched.
bool StrictRead(const std::string &bytes, std::string &described) {
    xmlDoc *doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "generated.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    described.clear();
    for (const xmlNode *n = doc->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) Describe(n, described);
    xmlFreeDoc(doc);
    return true;
}

// A piece of markup in the two spellings: as a lenient engine takes it ("<"
// raw inside an attribute value) and as strict XML must write it.
struct Spelled {
    std::string lenient, strict;
    Spelled &operator+=(const Spelled &other) {
        lenient += other.lenient;
        strict += other.strict;
        return *this;
    }
    Spelled &operator+=(const std::string &both) {
        lenient += both;
        strict += both;
        return *this;
    }
};

// Texts in an attribute value that open or close a construct elsewhere.
const Spelled kLookalikes[] = {
    {"<!--", "&lt;!--"}, {"<?", "&lt;?"},   {"<![CDATA[", "&lt;![CDATA["}, {"-->", "-->"},
    {"?>", "?>"},        {"]]>", "]]>"},   {"<!DOCTYPE x [", "&lt;!DOCTYPE x ["}, {">", ">"},
};

// Where the probe goes. Up to kLastDecoded the slots are decoded; in the
// others a reference is only text. The leading slots put the probe first in
// its text piece or attribute value.
enum Slot {
    RootAttribute, Text, ChildAttribute, TrailingText, LeadingText, LeadingAttribute,
    Cdata, Comment, Pi, kSlots
};
constexpr Slot kLastDecoded = LeadingAttribute;
const char *const kSlotNames[] = {"root attribute", "text", "child attribute", "trailing text", "leading text",
                                  "leading attribute", "CDATA", "comment", "PI"};
static_assert(std::size(kSlotNames) == kSlots);

struct Probe {
    const char *text;
    enum { Allowed, ForbiddenReference, ForbiddenRaw } kind;
};
const Probe kProbes[] = {
    {"&#0;", Probe::ForbiddenReference},       {"&#x0;", Probe::ForbiddenReference},
    {"&#00;", Probe::ForbiddenReference},      {"&#1;", Probe::ForbiddenReference},
    {"&#x1B;", Probe::ForbiddenReference},     {"&#xFFFE;", Probe::ForbiddenReference},
    {"&#xFFFF;", Probe::ForbiddenReference},   {"&#xD800;", Probe::ForbiddenReference},
    {"&#x110000;", Probe::ForbiddenReference}, {"&#4294967361;", Probe::ForbiddenReference},
    {"&#x100000041;", Probe::ForbiddenReference},
    {"\x01", Probe::ForbiddenRaw},             {"\xEF\xBF\xBE", Probe::ForbiddenRaw},
    {"&#9;", Probe::Allowed},                  {"&#13;", Probe::Allowed},
    {"&#x41;", Probe::Allowed},                {"&#x10FFFF;", Probe::Allowed},
    {"&#xE000;", Probe::Allowed},              {"&#x1F600;", Probe::Allowed},
    {"&lt;&gt;&amp;&quot;&apos;", Probe::Allowed}, {"&#65;&#x42;C&#0065;", Probe::Allowed},
    // What a reader's line-end and attribute rules or a byte-order mark
    // could change on the way back.
    {"&#13;&#10;", Probe::Allowed},            {"&#10;&#13;", Probe::Allowed},
    {"\r", Probe::Allowed},                    {"\t\n", Probe::Allowed},
    {"&#xFEFF;", Probe::Allowed},              {"\xEF\xBB\xBF", Probe::Allowed},
    {"&#x85;\xC2\x85&#x2028;\xE2\x80\xA8", Probe::Allowed}, {"]]&gt;", Probe::Allowed},
};

// A document of the settings' shape: a prolog, the root with an attribute,
// five kinds of content in the given order, then trailing text.
Spelled Document(const std::array<int, 5> &order, int prologOrder, bool declaration, const Spelled &lookalike,
                 Slot slot, const std::string &probe) {
    const auto at = [&](Slot s) { return s == slot ? probe : std::string(); };
    Spelled d;
    if (declaration) d += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string prolog[] = {
        "<!-- prolog &#0; <![CDATA[ <?x -->",
        "<?style <!-- &#0; \"' ?>",
        "<!DOCTYPE Tevrin [<!ENTITY open \"&#60;!--\"><!ENTITY q '\"<?x ?>'>"
        "<!-- &#0; <![CDATA[ --><?sub &#0; ?><!ELEMENT Tevrin ANY>]>",
    };
    std::array<int, 3> p = {0, 1, 2};
    for (int i = 0; i < prologOrder; ++i) std::next_permutation(p.begin(), p.end());
    for (int i : p) d += prolog[i] + "\n";
    d += "<Tevrin note=\"A";
    d += lookalike;
    d += at(RootAttribute) + "\">";
    for (int piece : order) {
        switch (piece) {
        case 0: d += "<!-- <![CDATA[ <?p ?> &#0; ]]> '\" > " + at(Comment) + " -->"; break;
        case 1: d += "<?note <!-- &#0; ]]> <![CDATA[ \"' " + at(Pi) + "?>"; break;
        case 2: d += "<![CDATA[<!-- &#0; <?p ?> -- " + at(Cdata) + "]]>"; break;
        case 3: d += at(LeadingText) + "T" + at(Text) + "\r\nT"; break;
        case 4:
            d += "<Item v=\"" + at(LeadingAttribute) + "V\t";
            d += lookalike;
            d += at(ChildAttribute) + "\r\nW\">I</Item>";
            break;
        }
    }
    d += "Z";
    d += at(TrailingText) + "Z</Tevrin>\n";
    return d;
}

class XmlStrict : public ::testing::Test {
protected:
    // Loads bytes through a file, as the program does. Each document gets a
    // new file: rewriting one in place makes ext4 flush it at every close.
    XmlLoadStatus Load(const std::string &bytes, XmlDocument &document) {
        const QString path = m_dir.filePath(QStringLiteral("generated-%1.xml").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return XmlLoadStatus::NotFound;
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        const XmlLoadStatus status = document.Load(path);
        QFile::remove(path);
        return status;
    }
    QTemporaryDir m_dir;
    int m_files = 0;
};

}  // namespace

TEST_F(XmlStrict, LoadsExactlyWhatAStrictProcessorReadsAndTheSameValues) {
    std::array<int, 5> order = {0, 1, 2, 3, 4};
    int documents = 0, refused = 0, mismatches = 0;
    const auto mismatch = [&](const std::string &what, const Spelled &d) {
        if (++mismatches <= 10) ADD_FAILURE() << what << "\nlenient: " << Visible(d.lenient);
    };
    do {
        for (int slot = 0; slot < kSlots; ++slot) {
            for (const Probe &probe : kProbes) {
                const int n = documents++;
                const Spelled d = Document(order, n % 6, n % 5 == 0, kLookalikes[n % std::size(kLookalikes)],
                                           static_cast<Slot>(slot), probe.text);
                std::string strict;
                const bool wellFormed = StrictRead(d.strict, strict);
                // The generator's own intent, so that a slip in it cannot
                // pass for agreement: only a forbidden character where it is
                // decoded, or raw anywhere, spoils the document.
                const bool spoiled = probe.kind == Probe::ForbiddenRaw ||
                                     (probe.kind == Probe::ForbiddenReference && slot <= kLastDecoded);
                if (wellFormed == spoiled)
                    mismatch(std::string("libxml2 ") + (wellFormed ? "reads" : "refuses") + " a document with " +
                                 probe.text + " in the " + kSlotNames[slot],
                             d);
                refused += !wellFormed;
                for (const std::string *bytes : {&d.lenient, &d.strict}) {
                    XmlDocument document;
                    const XmlLoadStatus status = Load(*bytes, document);
                    const bool loaded = status == XmlLoadStatus::Loaded;
                    if (loaded != wellFormed) {
                        mismatch(std::string(loaded ? "loaded" : "refused") + " what libxml2 " +
                                     (wellFormed ? "reads" : "refuses") + " (" + probe.text + " in the " +
                                     kSlotNames[slot] + (bytes == &d.strict ? ", strict spelling)" : ")"),
                                 d);
                    } else if (loaded && Describe(document) != strict) {
                        mismatch("values differ:\n ours: " + Describe(document) + "\n libxml2: " + strict, d);
                    } else if (loaded) {
                        // Saved, the values read back the same, by the
                        // document and by libxml2.
                        const QByteArray saved = document.ToBytes();
                        XmlDocument reloaded;
                        std::string strictSaved;
                        if (Load(saved.toStdString(), reloaded) != XmlLoadStatus::Loaded)
                            mismatch("the saved document does not load: " + Visible(saved.toStdString()), d);
                        else if (Describe(reloaded) != strict)
                            mismatch("saved values differ:\n ours: " + Describe(reloaded) + "\n libxml2: " + strict +
                                         "\n saved: " + Visible(saved.toStdString()),
                                     d);
                        else if (!StrictRead(saved.toStdString(), strictSaved) || strictSaved != strict)
                            mismatch("libxml2 reads the saved document otherwise:\n " + strictSaved +
                                         "\n saved: " + Visible(saved.toStdString()),
                                     d);
                    }
                }
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(documents, 120 * kSlots * static_cast<int>(std::size(kProbes)));
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, documents);
}

// Beyond strict XML the reader keeps what the engine keeps: a reference that
// is none stays as text, also once saved and loaded again, and a document
// type declaration is skipped unread (its entity is no entity, the references
// inside it are never decoded).
TEST_F(XmlStrict, LenientFormsReadAsTheEngineDecodesThem) {
    const char *const texts[] = {
        "&",      "a & b",   "&&amp;",   "&#",       "&#x",    "&#x;",  "&#;",     "&#12",
        "&#X41;", "&#x4G;",  "&am",      "&amp",     "&ampx;", "&nbsp;", "&quot",  "&LT;",
        "&#65;&", "&#x41&#x42;", "&lt;&", "a\r\n&#13;\rb", "&#x0041;&#00065;", "&#12a;", "&#65",
    };
    int compared = 0;
    for (const char *text : texts) {
        for (const bool inAttribute : {false, true}) {
            SCOPED_TRACE(std::string(inAttribute ? "attribute " : "text ") + Visible(text));
            const std::string bytes = inAttribute ? std::string("<R v=\"") + text + "\"/>"
                                                  : std::string("<R>") + text + "</R>";
            pugi::xml_document engine;
            ASSERT_TRUE(engine.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8));
            XmlDocument document, reloaded;
            ASSERT_EQ(Load(bytes, document), XmlLoadStatus::Loaded);
            ASSERT_EQ(Load(document.ToBytes().toStdString(), reloaded), XmlLoadStatus::Loaded);
            for (const XmlDocument *read : {&document, &reloaded}) {
                const pugi::xml_node r = read->Root().Element().child("R");
                if (inAttribute)
                    EXPECT_STREQ(r.attribute("v").value(), engine.child("R").attribute("v").value());
                else
                    EXPECT_STREQ(r.text().get(), engine.child("R").text().get());
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 2 * static_cast<int>(std::size(texts)));

    XmlDocument document;
    ASSERT_EQ(Load("<!DOCTYPE R [<!ENTITY z \"&#0;\"><!ATTLIST R v CDATA \"&#x1B;\">]><R>&z;</R>", document),
              XmlLoadStatus::Loaded);
    EXPECT_STREQ(document.Root().Element().child("R").text().get(), "&z;");
    EXPECT_FALSE(document.Root().Element().child("R").attribute("v"));
}

// Texts of white space alone given by references, alone or beside other
// content: each reads as libxml2 reads it, and the same after one save and
// after two, libxml2 reading every saved document alike.
TEST_F(XmlStrict, WhiteSpaceByReferenceReadsTheSameAfterEverySave) {
    const char *const documents[] = {
        "<R><v>&#10;</v></R>",
        "<R><v>&#32;&#32;</v></R>",
        "<R><v>&#9;x</v></R>",
        "<R><v>&#13;&#10;</v></R>",
        "<R><v>&#13;</v><v>&#9;</v><v>&#x20;</v><v>&#xA;&#xD;</v></R>",
        "<R><v> &#10;\t</v></R>",                      // raw white space beside a reference
        "<R><v>&#32;<!-- c -->&#10;</v></R>",          // two pieces around a comment
        "<R>&#10;<v>x</v>&#32;<v/>&#9;</R>",            // between elements
        "<R><v a=\"&#10;&#32;\">&#9;<![CDATA[x]]>&#10;</v></R>",  // around a CDATA section
    };
    for (const char *text : documents) {
        SCOPED_TRACE(Visible(text));
        std::string strict;
        ASSERT_TRUE(StrictRead(text, strict));
        std::string bytes = text;
        QByteArray previous;
        for (int saves = 0; saves <= 2; ++saves) {
            XmlDocument document;
            ASSERT_EQ(Load(bytes, document), XmlLoadStatus::Loaded) << saves << " saves";
            EXPECT_EQ(Describe(document), strict) << saves << " saves: " << Visible(bytes);
            const QByteArray saved = document.ToBytes();
            std::string strictSaved;
            EXPECT_TRUE(StrictRead(saved.toStdString(), strictSaved)) << Visible(saved.toStdString());
            EXPECT_EQ(strictSaved, strict) << Visible(saved.toStdString());
            if (saves > 0) {
                EXPECT_EQ(saved, previous);  // a save of what a save wrote writes it again
            }
            previous = saved;
            bytes = saved.toStdString();
        }
    }
}

// libxml2's text of the root element, or false when it finds the bytes no
// well-formed XML. A text may be as long as a file the document reads.
bool StrictRootText(const std::string &bytes, std::string &text) {
    xmlDoc *doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "generated.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!doc) return false;
    xmlChar *content = xmlNodeGetContent(xmlDocGetRootElement(doc));
    text = content ? Chars(content) : "";
    xmlFree(content);
    xmlFreeDoc(doc);
    return true;
}

// The document's text of its root element, which holds one text node.
std::string RootText(const XmlDocument &document) { return document.FirstChild().Element().child_value(); }

// Values that grow when saved (">" takes four bytes, a carriage return or a
// character of a text of white space alone five), near the read limit: a
// save writes what reads back the same, as libxml2 reads it, also after a
// second save; or it is refused (EFBIG) and the old file stays whole. A
// document saved to exactly kMaxXmlFileBytes is written, one byte more is
// not. Texts are compared without printing them: they are megabytes long.
TEST_F(XmlStrict, SavesNearTheReadLimitReadBackOrAreRefused) {
    const std::size_t limit = kMaxXmlFileBytes;
    const auto inR = [](const std::string &content) { return "<R>" + content + "</R>"; };
    const std::size_t room = limit - inR("").size();
    const std::size_t gts = room / 4;  // ">" written as "&gt;"
    std::string crs;                   // carriage returns by reference, to the limit
    for (std::size_t i = 0; i < room / 5; ++i) crs += "&#13;";
    struct Case {
        const char *what;
        std::string bytes;  // the file as it is read, or "" for the text below
        std::string text;   // put into R
        bool saves;
    };
    const Case cases[] = {
        {"'>' written to exactly the limit", inR(std::string(room - 4 * gts, 'x') + std::string(gts, '>')), {}, true},
        {"'>' written to one byte over", inR(std::string(room - 4 * gts + 1, 'x') + std::string(gts, '>')), {}, false},
        {"carriage returns by reference near the limit", inR(crs), {}, true},
        {"blanks and one line feed by reference", inR(std::string(limit / 5, ' ') + "&#10;"), {}, false},
        {"carriage returns put in over the limit", {}, std::string(room / 5 + 1, '\r'), false},
    };
    const QString target = m_dir.filePath(QStringLiteral("kept.xml"));
    const QByteArray old = "<Old/>";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(old);
        }
        XmlDocument document;
        std::string text = c.text;
        if (c.bytes.empty()) {
            XmlNode r = document.Root().AppendChild(document.CreateElement(QStringLiteral("R")));
            r.PutText(QString::fromStdString(text));
        } else {
            ASSERT_LE(c.bytes.size(), limit);
            ASSERT_TRUE(StrictRootText(c.bytes, text));
            ASSERT_EQ(Load(c.bytes, document), XmlLoadStatus::Loaded);
        }
        EXPECT_TRUE(RootText(document) == text);
        try {
            document.Save(target);
            EXPECT_TRUE(c.saves) << "saved " << QFileInfo(target).size() << " bytes";
        } catch (const CComError &e) {
            EXPECT_FALSE(c.saves) << e.ErrorMessage().toStdString();
            EXPECT_EQ(e.Error(), HResultFromErrno(EFBIG));
        }
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.xml")});
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        if (!c.saves) {
            EXPECT_EQ(saved, old);
            continue;
        }
        EXPECT_LE(static_cast<std::size_t>(saved.size()), limit);
        std::string strictSaved;
        EXPECT_TRUE(StrictRootText(saved.toStdString(), strictSaved) && strictSaved == text);
        XmlDocument once;
        ASSERT_EQ(once.Load(target), XmlLoadStatus::Loaded);
        EXPECT_TRUE(RootText(once) == text);
        once.Save(target);
        XmlDocument twice;
        ASSERT_EQ(twice.Load(target), XmlLoadStatus::Loaded);
        EXPECT_TRUE(RootText(twice) == text);
        EXPECT_TRUE(twice.ToBytes() == saved);
    }
}

// The departures from strict XML that the reader accepts, as the README
// lists them: libxml2 refuses each document, the document loads it, with
// these values.
TEST_F(XmlStrict, DeparturesFromStrictXmlAreReadAsListed) {
    const struct {
        const char *what;
        const char *bytes;
        const char *values;
    } cases[] = {
        {"an undefined entity reference", "<R>&nbsp;</R>", "<R |&nbsp;|>"},
        {"malformed character references", "<R>&#12a; &#X41; &#65</R>", "<R |&#12a; &#X41; &#65|>"},
        {"a lone &", "<R>a & b</R>", "<R |a & b|>"},
        {"]]> in text", "<R>a]]>b</R>", "<R |a]]>b|>"},
        {"< in an attribute value", "<R v=\"a<b\"/>", "<R @v=a<b>"},
        {"-- inside a comment", "<R>a<!-- b -- c -->d</R>", "<R |ad|>"},
        {"a repeated attribute", "<R a=\"1\" a=\"2\"/>", "<R @a=1 @a=2>"},
        {"two top-level elements", "<R>x</R><S/>", "<R |x|><S>"},
        {"a CDATA section before the root", "<![CDATA[c]]><R>x</R>", "<R |x|>"},
        {"encoding=\"\" in the XML declaration", "<?xml version=\"1.0\" encoding=\"\"?><R>x</R>", "<R |x|>"},
        {"a repeated XML declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><R>x</R>", "<R |x|>"},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF<R>x</R>", "<R |x|>"},
        {"U+FEFF after the XML declaration", "<?xml version=\"1.0\"?>\xEF\xBB\xBF<R>x</R>", "<R |x|>"},
        {"words before the root element", "words<R>x</R>", "<R |x|>"},
        {"words after the root element", "<R>x</R>words", "<R |x|>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string strict;
        EXPECT_FALSE(StrictRead(c.bytes, strict)) << "libxml2 reads it: " << strict;
        XmlDocument document;
        ASSERT_EQ(Load(c.bytes, document), XmlLoadStatus::Loaded);
        EXPECT_EQ(Describe(document), c.values);
    }
}
